// The signals the terminal console handles while it has the terminal: the ending
// signals (console/ending_signals), and those of the terminal's own: resizes, Ctrl+Z,
// continuing, crashes. The handlers only note what happened and wake the wait through
// the ending signals' pipe; a crash, or a program that does not end in time after an
// ending signal, gives the terminal back from the handler itself.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "console/ending_signals.h"

namespace dnasaver::terminal {

// What the handlers replaced, by signal number, to put back as the terminal is given back.
using SavedActions = SavedSignalActions;

// Whether the terminal changed size (or the program was continued) since last asked.
bool TakeResized();
// Whether the program was continued after a stop since last asked: SIGCONT's
// handler notes it, with a resize, so that the next input read follows the size and
// redraws everything.
bool TakeContinued();
// Whether Ctrl+Z (SIGTSTP) asked the program to stop since last asked.
bool TakeStopAsked();

// Stops the process as SIGTSTP's default action does, this program's handler out of
// the way meanwhile; returns once it is continued (at once where it is ignored).
void StopByDefault();

// Makes the watchdog that the first ending signal arms (see kWatchdogNs): it gives
// the terminal back from the handler before the program dies.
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

}  // namespace dnasaver::terminal
