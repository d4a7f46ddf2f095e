#include "console/terminal/terminal_palette.h"

#include <gtest/gtest.h>

#include <array>

namespace dnasaver {
namespace {

TEST(Palette, DepthFromTheTerminfoEntry) {
  struct Case {
    bool has_colours;
    int colours;
    bool rgb;
    ColourDepth want;
  };
  const Case cases[] = {
      {false, 0, false, ColourDepth::kNone},
      {true, 0, false, ColourDepth::kNone},
      {true, 8, false, ColourDepth::kEight},     // linux, xterm-color
      {true, 16, false, ColourDepth::kSixteen},  // xterm-16color
      {true, 88, false, ColourDepth::kSixteen},  // rxvt-88color
      {true, 256, false, ColourDepth::k256},     // xterm-256color, tmux-256color
      {true, 256, true, ColourDepth::k256},
      {true, 0x1000000, true, ColourDepth::kDirect},  // xterm-direct, tmux-direct
      {true, 0x1000000, false, ColourDepth::kEight},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourDepthFor(c.has_colours, c.colours, c.rgb), c.want)
        << c.colours << " colours, rgb " << c.rgb;
  }
}

// What goes out for each of the sixteen PC colours, by kind of terminal.
TEST(Palette, WhatEachKindOfTerminalIsSent) {
  using Row = std::array<int, 16>;
  struct Case {
    ColourDepth depth;
    Row numbers;
    bool bold_for_bright;
  };
  const Case cases[] = {
      {ColourDepth::kEight, {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7}, true},
      {ColourDepth::kSixteen, {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}, false},
      {ColourDepth::k256,
       {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231},
       false},
      {ColourDepth::kDirect,
       {0x000008, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555,
        0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF},
       false},
  };
  for (const Case& c : cases) {
    for (int pc = 0; pc < 16; ++pc) {
      const TerminalColour want{c.numbers[static_cast<std::size_t>(pc)],
                                c.bold_for_bright && pc >= 8};
      EXPECT_EQ(TerminalColourFor(c.depth, pc), want)
          << "depth " << static_cast<int>(c.depth) << ", PC colour " << pc;
      // A blinking foreground (16 to 31) is shown in the colour 16 lower.
      EXPECT_EQ(TerminalColourFor(c.depth, pc + 16), want);
    }
  }
}

}  // namespace
}  // namespace dnasaver
