#include "console/terminal/terminal_palette.h"

#include <gtest/gtest.h>

#include <array>

#include "console/terminal/terminal_terminfo.h"

namespace dnasaver {
namespace {

TEST(Palette, DepthFromTheTerminfoEntry) {
  struct Case {
    bool has_colours;
    int colours;
    bool rgb;
    ColourDepth want;
  };
  // A count between two known sizes falls back to the smaller, so 88 is treated as 16. The rgb
  // flag matters only for the huge count: 256 colours stay k256 with or without it, while
  // 0x1000000 without it drops to eight.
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
    // The fourth argument is left out, so its default has to mean that true colour was not said.
    EXPECT_EQ(ColourDepthFor(c.has_colours, c.colours, c.rgb), c.want)
        << c.colours << " colours, rgb " << c.rgb;
    // A terminal that says it takes 24-bit colour gets it whenever its entry has colours.
    EXPECT_EQ(ColourDepthFor(c.has_colours, c.colours, c.rgb, true),
              c.want == ColourDepth::kNone ? ColourDepth::kNone : ColourDepth::kTrueColour)
        << c.colours << " colours, rgb " << c.rgb << ", true colour said";
  }
}

// COLORTERM's convention, and GNU screen, which passes the variable on from the
// terminal outside it but drops 24-bit colours: its STY says so wherever it is on the
// way, also under a tmux started inside it.
TEST(Palette, TrueColourFromTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* term;
    const char* tmux;
    const char* sty;
    bool want;
  };
  const char* const tmux = "tmux-socket,1234,0";
  const char* const sty = "4321.pts-0.host";
  const Case cases[] = {
      {"truecolor", "xterm-256color", nullptr, nullptr, true},
      {"24bit", "xterm-256color", nullptr, nullptr, true},
      {"truecolor", "xterm", nullptr, nullptr, true},
      {"truecolor", "tmux-256color", tmux, nullptr, true},
      {"truecolor", "screen-256color", tmux, nullptr, true},  // tmux's old TERM
      {"truecolor", "screen", tmux, nullptr, true},
      {"truecolor", "screen-256color", nullptr, nullptr, false},  // GNU screen
      {"truecolor", "screen", nullptr, nullptr, false},
      {"truecolor", "screen.xterm-256color", "", nullptr, false},
      {"24bit", "screen", nullptr, nullptr, false},
      {"truecolor", "screen", nullptr, sty, false},
      // tmux inside GNU screen: tmux's own TERM, and TMUX, yet screen still draws it.
      {"truecolor", "tmux-256color", tmux, sty, false},
      {"truecolor", "screen-256color", tmux, sty, false},
      {"24bit", "xterm-256color", nullptr, sty, false},  // a TERM set by hand in screen
      {"truecolor", "xterm-256color", nullptr, "", true},
      {nullptr, "xterm-256color", nullptr, nullptr, false},
      {"", "xterm-256color", nullptr, nullptr, false},
      {"yes", "xterm-256color", nullptr, nullptr, false},
      {"TRUECOLOR", "xterm-256color", nullptr, nullptr, false},
      {"truecolour", "xterm-256color", nullptr, nullptr, false},
      {"truecolor", nullptr, nullptr, nullptr, true},
  };
  auto shown = [](const char* value) { return value ? value : "(unset)"; };
  for (const Case& c : cases) {
    EXPECT_EQ(SaysTrueColour(c.colorterm, c.term, c.tmux, c.sty), c.want)
        << "COLORTERM=" << shown(c.colorterm) << " TERM=" << shown(c.term)
        << " TMUX=" << shown(c.tmux) << " STY=" << shown(c.sty);
  }
}

// What goes out for each of the sixteen PC colours, by kind of terminal.
TEST(Palette, WhatEachKindOfTerminalIsSent) {
  using Row = std::array<int, 16>;
  // The numbers are indexed by PC colour. They are palette indexes for the first three depths and
  // 0xRRGGBB for the last two.
  struct Case {
    ColourDepth depth;
    Row numbers;
    bool bold_for_bright;
  };
  // PC colours have blue in the lowest bit and red in the third, ANSI the reverse, so blue 1
  // becomes 4 and red 4 becomes 1. The 256-colour row stays at 16 and above, clear of the sixteen
  // colours users often redefine: brown is 16 + 36 * 3 + 6 * 1 = 130. Direct black is 8 because
  // those entries take 0 to 7 as ANSI colours.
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
      {ColourDepth::kTrueColour,
       {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555,
        0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF},
       false},
  };
  for (const Case& c : cases) {
    for (int pc = 0; pc < 16; ++pc) {
      // With eight colours only bold tells a bright colour from its dark twin: 4 and 12 both send
      // number 1, and 12 adds bold.
      const TerminalColour want{c.numbers[static_cast<std::size_t>(pc)],
                                c.bold_for_bright && pc >= 8};
      EXPECT_EQ(TerminalColourFor(c.depth, pc), want)
          << "depth " << static_cast<int>(c.depth) << ", PC colour " << pc;
      // A blinking foreground (16 to 31) is shown in the colour 16 lower.
      EXPECT_EQ(TerminalColourFor(c.depth, pc + 16), want);
    }
  }
}

// The bytes that set the colours, by kind of terminal: the entry's own strings where
// it has them, SGR 38;2 and 48;2 with the exact VGA values when true colour is said.
TEST(Palette, TheSequencesThatSetTheColours) {
  struct Case {
    const char* term;
    ColourDepth depth;
    int pc;
    const char* foreground;
    const char* background;
  };
  // The "xterm" row shows that true colour does not depend on the entry's own colour count. Colour
  // 9 on xterm-16color is number 12, sent as 90 + 4 and 100 + 4. On screen, colour 12 is plain 31,
  // since bold is not part of this sequence.
  const Case cases[] = {
      {"xterm-256color", ColourDepth::kTrueColour, 6, "\x1b[38;2;170;85;0m", "\x1b[48;2;170;85;0m"},
      {"xterm-256color", ColourDepth::kTrueColour, 0, "\x1b[38;2;0;0;0m", "\x1b[48;2;0;0;0m"},
      {"xterm-256color", ColourDepth::kTrueColour, 15, "\x1b[38;2;255;255;255m", "\x1b[48;2;255;255;255m"},
      {"xterm", ColourDepth::kTrueColour, 9, "\x1b[38;2;85;85;255m", "\x1b[48;2;85;85;255m"},
      {"tmux-256color", ColourDepth::k256, 6, "\x1b[38;5;130m", "\x1b[48;5;130m"},
      {"tmux-256color", ColourDepth::k256, 0, "\x1b[38;5;16m", "\x1b[48;5;16m"},
      {"xterm-direct", ColourDepth::kDirect, 6, "\x1b[38:2::170:85:0m", "\x1b[48:2::170:85:0m"},
      {"xterm-direct", ColourDepth::kDirect, 0, "\x1b[38:2::0:0:8m", "\x1b[48:2::0:0:8m"},
      {"xterm-16color", ColourDepth::kSixteen, 9, "\x1b[94m", "\x1b[104m"},
      {"screen", ColourDepth::kEight, 12, "\x1b[31m", "\x1b[41m"},
      {"vt100", ColourDepth::kNone, 4, "", ""},
  };
  for (const Case& c : cases) {
    // An entry missing from the machine fails the test here, before ColourSequence could run
    // without one.
    ASSERT_EQ(terminal::LoadTerminfo(c.term, -1), 1) << c.term;
    // EXPECT, not ASSERT, so that a mismatch still reaches UnloadTerminfo and the next row starts
    // with nothing loaded.
    EXPECT_EQ(ColourSequence(c.depth, c.pc, false), c.foreground) << c.term << ", PC colour " << c.pc;
    EXPECT_EQ(ColourSequence(c.depth, c.pc, true), c.background) << c.term << ", PC colour " << c.pc;
    terminal::UnloadTerminfo();
  }
}

}  // namespace
}  // namespace dnasaver
