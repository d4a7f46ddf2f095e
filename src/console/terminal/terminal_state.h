// The terminal console's state, shared by the files that each do one of its jobs
// (terminal_signals, terminal_stderr, terminal_render, terminal_input and
// terminal_console). Private to them; free of curses' macros, like every header.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/frame_clock.h"
#include "console/screen.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_frame.h"
#include "console/terminal/terminal_palette.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_stderr.h"
#include "console/timing.h"

namespace dnasaver {

struct TerminalConsole::Impl {
  termios saved_termios{};   // the shell's modes, given back at the end
  termios program_termios{};  // the program's, taken again after a stop
  terminal::SavedActions saved_actions{};  // by signal number
  terminal::HeldStderr held_stderr;
  bool drawing = false;  // set up: the terminal shows the program's picture
  bool closed = false;

  bool utf8 = false;
  ColourDepth depth = ColourDepth::kNone;

  FrameClock frames;
  terminal::FrameBuilder builder;
  std::uint64_t drawn_version = 0;
  // The frame on its way to the terminal: `frame` from `sent` on has not been taken yet.
  std::string frame;
  std::size_t sent = 0;
  bool slow = false;  // the terminal had no room for part of the last frame
  int out = -1;  // the terminal, opened again without blocking; or standard output

  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> decoded;
};

}  // namespace dnasaver
