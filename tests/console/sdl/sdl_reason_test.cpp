// A failure's reason is SDL's where it gave one, and never empty where it gave none.
#include "console/sdl/sdl_reason.h"

#include <gtest/gtest.h>

namespace dnasaver {
namespace {

const char* g_error = "";
const char* Error() { return g_error; }

TEST(SdlReason, SdlsOwnOrTheStepAndTheDriver) {
  SdlLibrary sdl;
  sdl.GetError = &Error;
  struct Case {
    const char* error;
    const char* driver;
    const char* reason;
  };
  const Case cases[] = {
      {"EGL not initialized", "wayland", "EGL not initialized"},
      {"", "wayland", "making the window failed with SDL's wayland driver, and SDL gave no reason"},
      {"", nullptr, "making the window failed, and SDL gave no reason"},
      {"", "", "making the window failed, and SDL gave no reason"},
  };
  for (const Case& c : cases) {
    g_error = c.error;
    EXPECT_EQ(SdlReason(sdl, "making the window", c.driver), c.reason);
  }
}

}  // namespace
}  // namespace dnasaver
