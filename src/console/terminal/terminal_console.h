// The console on a real terminal: the screen model shown with the terminal's own
// strings from its terminfo entry, keys read from the terminal, the clock on the
// system's monotonic clock, tones on the speaker.
//
// This folder holds the terminal console and its parts, each file one job: taking
// and giving back the terminal (terminal_console), signals (terminal_signals, with
// the ending signals of console/ending_signals), whether a shell could continue a
// stopped program (process_group), the
// held stderr (terminal_stderr), bounded writes (terminal_writes), drawing
// (terminal_render) with frames made by terminal_frame from the entry's strings
// (terminal_terminfo) and the terminal's colours (terminal_palette), and reading
// keys (terminal_input) through the key decoder (key_decoder). Only this folder
// includes curses' headers, and only terminal_terminfo's file uses them.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/devices.h"
#include "console/real_time_console.h"
#include "console/standard_streams.h"

namespace dnasaver {

// The terminal cannot be used: not a terminal, unknown type, no cursor addressing.
class TerminalUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The terminal went away (hang-up, read or write error).
struct TerminalLost {};

class TerminalConsole : public RealTimeConsole {
 public:
  // Takes over the terminal on standard input and output; throws TerminalUnusable
  // (having written nothing to the terminal) if it cannot.
  TerminalConsole();
  ~TerminalConsole() override;

  enum class Ending {
    kKeepPicture,  // the picture stays on the terminal, the prompt comes below it
    kSilent,       // the terminal is gone: restore what can be, write nothing
  };
  // Gives the terminal back; what the program wrote to stderr meanwhile follows.
  void Close(Ending ending);

  // Ends the process by `signal`, as its default action does (a core dump included),
  // once Close has given the terminal back. No other signal gets in first.
  [[noreturn]] static void EndBySignal(int signal);

  struct Impl;  // the terminal's state, in terminal_state.h; opaque to everyone else

 protected:
  void LookAtClock() override;
  void WaitUntil(std::int64_t deadline_ns) override;
  void ReadInput() override;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace dnasaver
