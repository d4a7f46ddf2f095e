// What Windows' command line asks of a screensaver: /s to run it, /p HWND for the
// settings' small preview, /c (or nothing) for its settings, /a (old Windows'
// password option) to do nothing, and /w, this program's own, for the interactive
// show in a window. Case-blind; "/x:N", "/x N" and "-x N" are the same.
//
// This folder holds the console on the Win32 API (win32_console): its windows, one
// per monitor for the saver, drawn through GDI from console/vga/'s window picture;
// its frame timer (frame_timer); its speaker through waveOut (wave_speaker); the
// command line (here) and the settings kept in the registry (saver_settings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dnasaver {

struct SaverArguments {
  enum class Mode { kSettings, kSaver, kPreview, kIgnored, kWindow, kUsage };
  Mode mode = Mode::kSettings;
  // kPreview's parent window, kSettings' owner (0: none), as Windows gives them: decimal.
  std::uint64_t window = 0;
};

// From the arguments after the program's name.
SaverArguments ParseSaverArguments(const std::vector<std::string>& arguments);

// What the usage message box says.
extern const char* const kSaverUsage;

}  // namespace dnasaver
