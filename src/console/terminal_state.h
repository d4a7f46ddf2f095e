// The terminal console's state, shared by the files that each do one of its jobs
// (terminal_signals, terminal_stderr, terminal_render, terminal_input and
// terminal_console). Private to them; free of curses' macros, like every header.
#pragma once

#include <termios.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/frame_clock.h"
#include "console/key_decoder.h"
#include "console/palette.h"
#include "console/screen.h"
#include "console/speaker.h"
#include "console/terminal_console.h"
#include "console/terminal_signals.h"
#include "console/terminal_stderr.h"
#include "console/timing.h"

// curses' SCREEN, named without its header.
struct screen;

namespace dnasaver {

namespace terminal {
constexpr double kTickNs = kTickSeconds * 1e9;
constexpr std::int64_t kForever = INT64_MAX;
}  // namespace terminal

struct TerminalConsole::Impl {
  struct screen* curses = nullptr;
  termios saved_termios{};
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
  std::int64_t sleep_called_ns = terminal::kForever;  // a key pressed after it ends the sleep
  bool woken_by_key = false;
};

}  // namespace dnasaver
