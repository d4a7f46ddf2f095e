// How each kind of terminal is given the sixteen colours of the PC's text mode.
#pragma once

#include "console/vga/vga_palette.h"

namespace dnasaver {

// What a terminal can show, from its terminfo entry.
enum class ColourDepth {
  kNone,     // no colours: attributes only
  kEight,    // the terminal's eight colours, bold for the bright half
  kSixteen,  // the terminal's sixteen colours
  k256,      // the fixed entries of the 256-colour set nearest to the VGA colours
  kDirect,   // 24-bit colour values
};

// `colours` is the entry's colour count, `rgb` whether it has the RGB capability.
ColourDepth ColourDepthFor(bool has_colours, int colours, bool rgb);

// The curses colour number that shows a PC colour on a terminal of that depth:
// a palette index, or a packed 24-bit value on a direct-colour terminal. Nothing
// of the terminal's own palette is ever redefined; the 256-colour entries from 16
// on and 24-bit values are the same in every theme, the first sixteen are not.
struct TerminalColour {
  int number = 0;
  bool bold = false;  // the bright half of an eight-colour terminal
  bool operator==(const TerminalColour&) const = default;
};
TerminalColour TerminalColourFor(ColourDepth depth, int pc_colour);

}  // namespace dnasaver
