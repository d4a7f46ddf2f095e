// Reading the terminal: what it has sent, decoded into key texts, into the key queue.
#pragma once

#include "console/devices.h"
#include "console/terminal/terminal_console.h"

namespace dnasaver::terminal {

// The terminal went away: a hang-up, or a read that fails.
[[noreturn]] void ThrowLost();

// Reads whatever the terminal has sent, without blocking, and decodes it into
// m.decoded, for the console to queue; follows a change of size first. Throws
// Interrupted once an ending signal has come.
void PumpInput(TerminalConsole::Impl& m);

}  // namespace dnasaver::terminal
