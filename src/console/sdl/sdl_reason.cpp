/*
 * Prefers SDL's own error text, and otherwise builds a sentence from the failed step and, where
 * one is named, the driver.
 */
#include "console/sdl/sdl_reason.h"

namespace dnasaver {

std::string SdlReason(const SdlLibrary& sdl, const char* step, const char* driver) {
  const char* error = sdl.GetError();
  if (error != nullptr && *error != '\0') return error;
  std::string reason = std::string(step) + " failed";
  if (driver != nullptr && *driver != '\0')
    reason += std::string(" with SDL's ") + driver + " driver";
  return reason + ", and SDL gave no reason";
}

}  // namespace dnasaver
