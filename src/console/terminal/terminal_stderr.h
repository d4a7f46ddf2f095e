// Holding stderr while the picture is up: whatever a library prints waits in a
// memory file instead of garbling the picture, and follows once the terminal is
// given back, or from a crash handler if the program dies first.
#pragma once

#include <cstdint>

namespace dnasaver::terminal {

struct HeldStderr {
  int saved = -1;   // the real stderr
  int buffer = -1;  // what was held back from it
};

// Sends stderr into a memory file; the real one is kept in `held.saved`.
void HoldStderr(HeldStderr& held);
// From here on a crash handler replays what is held (ReplayHeldStderrFromHandler).
void ArmCrashReplay(const HeldStderr& held);
// The handlers no longer replay it; they stop keeping a descriptor of their own.
void DisarmCrashReplay(const HeldStderr& held);
// Puts the real stderr back and, when `replay`, writes what was held to it.
void GiveStderrBack(HeldStderr& held, bool replay);
// Closes both; not while a signal is ending the program, whose handlers may still need them.
void CloseHeldStderr(HeldStderr& held);

// What has not yet reached the real stderr, written to it with a bounded wait,
// and the real stderr put back. Async-signal-safe.
void ReplayHeldStderrFromHandler(std::int64_t deadline_ns);

}  // namespace dnasaver::terminal
