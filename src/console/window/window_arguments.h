// What the command line and the environment say about the window: whether to open
// one at all, and the X window a screensaver framework hands over. No SDL, no X:
// the choice is made before either is loaded.
#pragma once

#include <cstdint>

namespace dnasaver {

// Whether standard input and output are a terminal.
bool OnTerminal();
// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
bool DisplayNamed();
// What XSCREENSAVER_WINDOW says, where a screensaver framework names its window;
// null when it is unset or empty.
const char* HandedOverWindowText();
// An X window id as written on a command line or in the environment: decimal (no
// leading zero) or 0x hexadecimal, nothing before or after, from 1 to 0x1FFFFFFF (X
// ids have 29 bits). 0 when the text is none.
std::uint64_t ParseWindowId(const char* text);

}  // namespace dnasaver
