#include "console/terminal/terminal_palette.h"

#include <array>

namespace dnasaver {

namespace {

// The terminal's own palette counts red, green, yellow, blue where the PC counts
// blue, green, cyan, red.
constexpr std::array<int, 16> kAnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The 6x6x6 cube and grey ramp entries nearest to each VGA colour. Black is the
// cube's 16, not palette entry 0, which a theme may make any colour.
constexpr std::array<int, 16> k256Index = {16,  19, 34, 37, 124, 127, 130, 248,
                                           240, 63, 83, 87, 203, 207, 227, 231};

constexpr int kDirectColours = 1 << 24;

}  // namespace

ColourDepth ColourDepthFor(bool has_colours, int colours, bool rgb) {
  if (!has_colours || colours < 8) return ColourDepth::kNone;
  if (colours >= kDirectColours) {
    // Without RGB the entry's colour numbers cannot be told apart from 24-bit
    // values above 7: only the first eight are certain to be palette colours.
    return rgb ? ColourDepth::kDirect : ColourDepth::kEight;
  }
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::kSixteen;
  return ColourDepth::kEight;
}

TerminalColour TerminalColourFor(ColourDepth depth, int pc_colour) {
  const auto pc = static_cast<std::size_t>(pc_colour & 15);
  switch (depth) {
    case ColourDepth::kNone: return {0, pc >= 8};
    case ColourDepth::kEight: return {kAnsiIndex[pc & 7], pc >= 8};
    case ColourDepth::kSixteen: return {kAnsiIndex[pc], false};
    case ColourDepth::k256: return {k256Index[pc], false};
    case ColourDepth::kDirect: {
      // Direct-colour entries send values 0 to 7 as palette colours; a touch of
      // blue keeps black the PC's black.
      const Rgb& vga = kVgaPalette[pc];
      const int rgb = vga.red << 16 | vga.green << 8 | vga.blue;
      return {rgb < 8 ? 8 : rgb, false};
    }
  }
  return {};
}

}  // namespace dnasaver
