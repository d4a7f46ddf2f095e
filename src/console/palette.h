// The sixteen colours of the PC's VGA text mode, as the card's DAC shows them, and
// how each kind of terminal is given them.
#pragma once

#include <array>
#include <cstdint>

namespace dnasaver {

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// Colour 6 is brown, not dark yellow: the card lowers its green on purpose.
// clang-format off
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},  //  0 black
    {0x00, 0x00, 0xAA},  //  1 blue
    {0x00, 0xAA, 0x00},  //  2 green
    {0x00, 0xAA, 0xAA},  //  3 cyan
    {0xAA, 0x00, 0x00},  //  4 red
    {0xAA, 0x00, 0xAA},  //  5 magenta
    {0xAA, 0x55, 0x00},  //  6 brown
    {0xAA, 0xAA, 0xAA},  //  7 light grey
    {0x55, 0x55, 0x55},  //  8 dark grey
    {0x55, 0x55, 0xFF},  //  9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 bright white
}};
// clang-format on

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
