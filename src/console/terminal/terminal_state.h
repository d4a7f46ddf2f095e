// The terminal console's state, shared by the files that each do one of its jobs
// (terminal_signals, terminal_stderr, terminal_render, terminal_input and
// terminal_console). Private to them; free of curses' macros, like every header.
#pragma once

#include <termios.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/frame_clock.h"
#include "console/screen.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_palette.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_stderr.h"
#include "console/timing.h"

// curses' SCREEN, named without its header.
struct screen;

namespace dnasaver {

struct TerminalConsole::Impl {
  struct screen* curses = nullptr;
  termios saved_termios{};
  termios program_termios{};               // the modes the show runs in, taken again after a stop
  terminal::SavedActions saved_actions{};  // by signal number
  bool curses_failed = false;              // a resize failed: curses' picture cannot be trusted
  terminal::HeldStderr held_stderr;
  bool closed = false;

  bool utf8 = false;
  ColourDepth depth = ColourDepth::kNone;
  short pairs[16][16] = {};  // curses pair per PC foreground and background; 0 for none yet
  short next_pair = 1;

  FrameClock frames;
  std::array<std::array<Cell, kColumns>, kRows> drawn{};
  std::uint64_t drawn_version = 0;
  bool layout_changed = true;

  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> decoded;
};

}  // namespace dnasaver
