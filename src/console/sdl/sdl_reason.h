// Why a call into SDL failed, in words for the user: SDL's own error where it set
// one; where it set none (some drivers fail without a word), which step failed with
// which of SDL's drivers, so that the message is never empty.
#pragma once

#include <string>

#include "console/sdl/sdl_library.h"

namespace dnasaver {

// `step` says what was being done ("making the window"); `driver` is the video
// driver, or the names SDL_VIDEODRIVER lists, or null when none was chosen yet.
std::string SdlReason(const SdlLibrary& sdl, const char* step, const char* driver);

}  // namespace dnasaver
