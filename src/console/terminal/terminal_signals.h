// The signals the terminal console handles while it has the terminal. The handlers
// only note what happened and wake the wait through a pipe; a crash, or a program
// that does not end in time after an ending signal, gives the terminal back from
// the handler itself.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace dnasaver::terminal {

// What the handlers replaced, by signal number, to put back as the terminal is given back.
using SavedActions = struct sigaction[NSIG];

// The first ending signal, which decides how the program ends; 0 for none yet.
int EndingSignal();
// Throws Interrupted once an ending signal has come.
void CheckSignals();
// Whether the terminal changed size (or the program was continued) since last asked.
bool TakeResized();
// Whether the program was continued after a stop since last asked.
bool TakeContinued();
// Whether Ctrl+Z (SIGTSTP) asked the program to stop since last asked.
bool TakeStopAsked();
// As a SIGCONT does: the next input read follows the size and redraws everything.
void NoteContinued();

// Whether no shell could continue the program once stopped: its process group is
// orphaned, no member having a parent in another group of the same session. The
// default action of SIGTSTP is ignored there. False when it cannot tell.
bool ProcessGroupOrphaned();
// Stops the process as SIGTSTP's default action does, this program's handler out of
// the way meanwhile; returns once it is continued (at once where it is ignored).
void StopByDefault();

// The pipe the handlers write to: its reading end wakes a wait.
bool OpenWakePipe();
int WakeFd();
void DrainWakePipe();

// Makes the watchdog that the first ending signal arms (see kWatchdogNs).
void MakeWatchdog();
// Ending signals, resizes, Ctrl+Z and continuing go to the handlers. A Ctrl+Z the
// program was started to ignore (as a lock command is) stays ignored.
void CatchEndSignals(SavedActions& saved);
// Crashes give the terminal back before the program dies.
void CatchCrashes(SavedActions& saved);
// The shell's handlers come back and the watchdog goes. Call with signals blocked,
// and only while no signal is ending the program.
void ReleaseSignals(const SavedActions& saved);

// What a crash needs to give the terminal back, made ready while nothing is wrong:
// the shell's terminal modes, a way to write to the terminal that never blocks, and
// the reset sequence (AddToResetSequence).
void PrepareRestore(const termios& shell_modes);
void AddToResetSequence(const char* capability);
std::string_view ResetSequence();
// Closes what PrepareRestore opened; with ReleaseSignals.
void ForgetRestore();

// Ends the process by `signal` itself, dumping core if that is its default; no other
// signal can get in first. Async-signal-safe.
[[noreturn]] void DieBy(int signal);

}  // namespace dnasaver::terminal
