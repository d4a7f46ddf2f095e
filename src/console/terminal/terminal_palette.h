// How each kind of terminal is given the sixteen colours of the PC's text mode, and
// the one place where the sequences that set them are made.
#pragma once

#include <string>

#include "console/vga/vga_palette.h"

namespace dnasaver {

// What a terminal can show, from its terminfo entry and the environment.
enum class ColourDepth {
  kNone,       // no colours: attributes only
  kEight,      // the terminal's eight colours, bold for the bright half
  kSixteen,    // the terminal's sixteen colours
  k256,        // the fixed entries of the 256-colour set nearest to the VGA colours
  kDirect,     // 24-bit colour values, through the entry's own colour strings
  kTrueColour  // 24-bit colour sent as SGR 38;2 and 48;2, whatever the entry's count
};

// Whether the terminal says it takes 24-bit colour whatever its TERM: COLORTERM is
// "truecolor" or "24bit". GNU screen passes the variable through from the terminal
// outside it but drops such colours, so it says nothing where screen is anywhere on
// the way: STY set (screen's session, inherited by a tmux inside it too), or a TERM
// of screen's family outside tmux. Null pointers stand for unset variables.
bool SaysTrueColour(const char* colorterm, const char* term, const char* tmux, const char* sty);

// `colours` is the entry's colour count, `rgb` whether it has the RGB capability,
// `true_colour` what SaysTrueColour found; it counts only for an entry with colours.
ColourDepth ColourDepthFor(bool has_colours, int colours, bool rgb, bool true_colour = false);

// The colour number that shows a PC colour on a terminal of that depth: a palette
// index, or a packed 24-bit value. Nothing of the terminal's own palette is ever
// redefined; the 256-colour entries from 16 on and 24-bit values are the same in
// every theme, the first sixteen are not.
struct TerminalColour {
  int number = 0;
  bool bold = false;  // the bright half of an eight-colour terminal
  bool operator==(const TerminalColour&) const = default;
};
TerminalColour TerminalColourFor(ColourDepth depth, int pc_colour);

// The bytes that set a PC colour as the foreground or the background, from the
// terminfo entry in force (setupterm) for the depths that use its strings; empty
// when the terminal has no way to.
std::string ColourSequence(ColourDepth depth, int pc_colour, bool background);

}  // namespace dnasaver
