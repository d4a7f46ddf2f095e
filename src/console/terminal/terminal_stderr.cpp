#include "console/terminal/terminal_stderr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "console/terminal/terminal_writes.h"

namespace dnasaver::terminal {

namespace {

// What a crash needs to replay stderr, made ready while nothing is wrong. A handler
// may run on any thread, so what changes while it may run is an atomic that never
// takes a lock.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_crash_stderr{-1};  // the real stderr; -1 while the handlers replay nothing
int g_crash_stderr_out = -1;          // where the handlers replay to it: never blocks, or -1
int g_crash_buffer = -1;              // what was held back from it
std::atomic<int> g_replayed{0};       // how much of it has reached the real stderr

}  // namespace

void HoldStderr(HeldStderr& held) {
  held.buffer = memfd_create("dnasaver-stderr", MFD_CLOEXEC);
  if (held.buffer >= 0) {
    held.saved = dup(STDERR_FILENO);
    g_crash_stderr_out = OpenForBoundedWrites(held.saved);
    dup2(held.buffer, STDERR_FILENO);
  }
}

void ArmCrashReplay(const HeldStderr& held) {
  g_crash_stderr = held.saved;
  g_crash_buffer = held.buffer;
}

void DisarmCrashReplay(const HeldStderr& held) {
  g_crash_stderr = -1;
  if (g_crash_stderr_out >= 0 && g_crash_stderr_out != held.saved) close(g_crash_stderr_out);
  g_crash_stderr_out = -1;
}

void GiveStderrBack(HeldStderr& held, bool replay) {
  if (held.saved >= 0) {
    dup2(held.saved, STDERR_FILENO);
  }
  if (held.buffer >= 0) {
    if (replay) {
      char buffer[4096];
      ssize_t count = 0;
      while ((count = pread(held.buffer, buffer, sizeof buffer, g_replayed)) > 0) {
        WriteAll(STDERR_FILENO, buffer, static_cast<std::size_t>(count));
        g_replayed += static_cast<int>(count);
      }
    }
  }
}

void CloseHeldStderr(HeldStderr& held) {
  if (held.saved >= 0) close(held.saved);
  if (held.buffer >= 0) close(held.buffer);
  held.saved = -1;
  held.buffer = -1;
}

void ReplayHeldStderrFromHandler(std::int64_t deadline_ns) {
  const int real_stderr = g_crash_stderr;
  if (real_stderr >= 0) {
    char buffer[1024];
    ssize_t count = 0;
    off_t at = g_replayed;
    while ((count = pread(g_crash_buffer, buffer, sizeof buffer, at)) > 0) {
      WriteBounded(g_crash_stderr_out, buffer, static_cast<std::size_t>(count), deadline_ns);
      at += count;
    }
    dup2(real_stderr, STDERR_FILENO);
  }
}

}  // namespace dnasaver::terminal
