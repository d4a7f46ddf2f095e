// What the command line asks for: the show to start, where to show it, and the
// screensaver framework's standard options, which every program it starts takes.
#pragma once

#include <cstdint>
#include <string>

namespace dnasaver {

struct CommandLine {
  char show_letter = 0;  // 'A' to 'F', or 0 for the menu
  bool window = false;
  bool full_screen = false;
  bool root = false;
  std::uint64_t window_id = 0;  // 0: none given
  bool saver = false;           // a desktop's idle screen, in windows of its own
  bool fps = false;             // the frame rate over the picture, in a window
  std::string display;          // the X display to use instead of DISPLAY's; "" for DISPLAY's
  // The word the options stop at: --help, --version or one that is no option of the
  // program (null when every word is one). Set also when `error` is.
  const char* other = nullptr;
  // A usage error's message, without the usage lines; "" when there is none.
  std::string error;
};

// Reads argv[1] to argv[argc - 1], stopping at the first word that is not an option
// the program runs with, or at the first error.
CommandLine ReadCommandLine(int argc, char** argv);

}  // namespace dnasaver
