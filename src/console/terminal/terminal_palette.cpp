#include "console/terminal/terminal_palette.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/terminal/terminal_terminfo.h"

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

bool SaysTrueColour(const char* colorterm, const char* term, const char* tmux, const char* sty) {
  if (colorterm == nullptr) return false;
  const std::string_view says(colorterm);
  if (says != "truecolor" && says != "24bit") return false;
  auto set = [](const char* variable) { return variable != nullptr && *variable != '\0'; };
  // GNU screen names its session in STY, also for a tmux run inside it, whose
  // output still passes through screen.
  if (set(sty)) return false;
  const bool in_screen = term != nullptr && std::string_view(term).starts_with("screen");
  return !in_screen || set(tmux);
}

ColourDepth ColourDepthFor(bool has_colours, int colours, bool rgb, bool true_colour) {
  if (!has_colours || colours < 8) return ColourDepth::kNone;
  if (true_colour) return ColourDepth::kTrueColour;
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
  const Rgb& vga = kVgaPalette[pc];
  const int rgb = vga.red << 16 | vga.green << 8 | vga.blue;
  switch (depth) {
    case ColourDepth::kNone: return {0, pc >= 8};
    case ColourDepth::kEight: return {kAnsiIndex[pc & 7], pc >= 8};
    case ColourDepth::kSixteen: return {kAnsiIndex[pc], false};
    case ColourDepth::k256: return {k256Index[pc], false};
    // Direct-colour entries send values 0 to 7 as palette colours; a touch of blue
    // keeps black the PC's black.
    case ColourDepth::kDirect: return {rgb < 8 ? 8 : rgb, false};
    case ColourDepth::kTrueColour: return {rgb, false};
  }
  return {};
}

std::string ColourSequence(ColourDepth depth, int pc_colour, bool background) {
  const TerminalColour colour = TerminalColourFor(depth, pc_colour);
  switch (depth) {
    case ColourDepth::kNone: return {};
    case ColourDepth::kTrueColour: {
      const Rgb& vga = kVgaPalette[static_cast<std::size_t>(pc_colour & 15)];
      char text[32];
      std::snprintf(text, sizeof text, "\x1b[%d;2;%d;%d;%dm", background ? 48 : 38, vga.red,
                    vga.green, vga.blue);
      return text;
    }
    default: break;
  }
  // The ANSI strings first; the older ones count in the PC's order, blue first.
  if (std::string ansi = terminal::Parameterised(background ? "setab" : "setaf", colour.number);
      !ansi.empty()) {
    return ansi;
  }
  const int n = colour.number;
  const int pc_order = (n & ~5) | (n & 1) << 2 | (n & 4) >> 2;
  return terminal::Parameterised(background ? "setb" : "setf", pc_order);
}

}  // namespace dnasaver
