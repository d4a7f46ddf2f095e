// Reading the terminal: what it has sent, decoded into key texts, into the key queue.
#pragma once

#include "console/devices.h"
#include "console/terminal_console.h"

namespace dnasaver::terminal {

// The terminal went away: a hang-up, or a read that fails.
[[noreturn]] void ThrowLost();

// Reads whatever the terminal has sent, without blocking, into the key queue; and
// follows a change of size first. Throws Interrupted once an ending signal has come.
void PumpInput(TerminalConsole::Impl& m, KeyQueue& keys);

}  // namespace dnasaver::terminal
