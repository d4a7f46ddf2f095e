/*
 * Answers both driver questions by one exact name comparison, so they agree for any driver.
 */
#include "console/window/window_drivers.h"

#include <cstring>

namespace dnasaver {

namespace {
bool IsWayland(const char* driver) {
  // Null is tested first, since strcmp must not get it.
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}
}  // namespace

bool DrawsThroughTexture(const char* driver) { return IsWayland(driver); }
bool TextFromKeys(const char* driver) { return IsWayland(driver); }

}  // namespace dnasaver
