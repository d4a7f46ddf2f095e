// The signals that end the program while a real console (the terminal, the window)
// has the screen: one list and one way of taking them, for both. POSIX only: a build
// for a system without these signals leaves this file out and ends as that system
// ends programs.
//
// The handlers only note the first ending signal and wake the console's wait through
// a pipe; the console then throws Interrupted and gives back what it took. Should the
// program not have ended soon after (a write that waits for ever on a terminal that
// stopped reading), a watchdog ends it from the handler itself.
#pragma once

#include <signal.h>

#include <cstdint>

namespace dnasaver {

// What the handlers replaced, by signal number, to put back at the end.
using SavedSignalActions = struct sigaction[NSIG];

// How long after the first ending signal the watchdog ends the program.
inline constexpr std::int64_t kWatchdogNs = 800'000'000;

// The first ending signal, which decides how the program ends; 0 for none yet.
int EndingSignal();
// Throws Interrupted once an ending signal has come.
void CheckEndingSignal();

// The pipe the handlers write to: its reading end, which never blocks, wakes a
// wait. Opened again, it replaces the one open; false when none can be made.
bool OpenWakePipe();
void CloseWakePipe();
int WakeFd();
void DrainWakePipe();
// Writes a byte to the pipe; async-signal-safe, for the consoles' other handlers.
void WakeFromHandler();
// Writes `byte` to the pipe from outside a handler.
void WriteToWakePipe(char byte);

// Makes the watchdog that the first ending signal arms, on the calling thread, whose
// write is the one that may wait for ever. When it fires, `before_dying` (if any,
// async-signal-safe) gives back what it can before the program dies by the signal.
void MakeWatchdog(void (*before_dying)());

// Every ending signal goes to the handler, the old actions into `saved`.
void CatchEndingSignals(SavedSignalActions& saved);
// The old actions come back and the watchdog goes. Call with signals blocked, and
// only while no signal is ending the program (EndingSignal() is 0): after one, the
// handlers stay, so that a later signal is ignored and the watchdog still guards.
void ReleaseEndingSignals(const SavedSignalActions& saved);

// Ends the process by `signal` itself, dumping core if that is its default; no other
// signal can get in first. Async-signal-safe.
[[noreturn]] void DieBy(int signal);

}  // namespace dnasaver
