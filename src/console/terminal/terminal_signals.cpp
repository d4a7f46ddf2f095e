#include "console/terminal/terminal_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "console/monotonic_clock.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_stderr.h"
#include "console/terminal/terminal_writes.h"

namespace dnasaver {

namespace terminal {

namespace {

// What the handlers note. A handler may run on any thread (the sound library's
// among them), so these are atomics that never take a lock.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_resized{0};
std::atomic<int> g_continued{0};
std::atomic<int> g_stop_asked{0};  // Ctrl+Z

// How long the last restore from a handler may wait for the terminal to take the
// reset sequence.
constexpr std::int64_t kRestoreWaitNs = 200'000'000;

void OnResize(int signal) {
  if (signal == SIGCONT) g_continued = 1;
  g_resized = 1;
  WakeFromHandler();
}

// The terminal is given back before the program stops, outside the handler.
void OnStop(int) {
  g_stop_asked = 1;
  WakeFromHandler();
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// What a crash needs to give the terminal back, made ready while nothing is wrong.
termios g_shell_termios{};
char g_reset_sequence[128] = {};
std::size_t g_reset_length = 0;
std::atomic<int> g_terminal_out{-1};  // the terminal, opened again without blocking, or -1

// Gives the terminal back from a signal handler: the modes at once, the reset
// sequence and what stderr held with a bounded wait. Async-signal-safe.
void RestoreFromHandler() {
  tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_termios);
  const std::int64_t deadline = MonotonicNs() + kRestoreWaitNs;
  WriteBounded(g_terminal_out, g_reset_sequence, g_reset_length, deadline);
  ReplayHeldStderrFromHandler(deadline);
}

// A crash still leaves a usable terminal and its message: only async-signal-safe calls.
void OnCrash(int signal) {
  RestoreFromHandler();
  DieBy(signal);
}

}  // namespace

bool TakeResized() { return g_resized.exchange(0) != 0; }

bool TakeContinued() { return g_continued.exchange(0) != 0; }

bool TakeStopAsked() { return g_stop_asked.exchange(0) != 0; }

void StopByDefault() {
  sigset_t stop;
  sigset_t before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, &before);
  struct sigaction by_default {};
  struct sigaction ours {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(SIGTSTP, &by_default, &ours);
  raise(SIGTSTP);
  // It arrives as it is unblocked: the process stops there until it is continued.
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void MakeWatchdog() { dnasaver::MakeWatchdog(RestoreFromHandler); }

void CatchEndSignals(SavedActions& saved) {
  CatchEndingSignals(saved);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &saved[SIGWINCH]);
  sigaction(SIGCONT, &action, &saved[SIGCONT]);
  sigaction(SIGTSTP, nullptr, &saved[SIGTSTP]);
  if (saved[SIGTSTP].sa_handler != SIG_IGN) {
    action.sa_handler = OnStop;
    sigaction(SIGTSTP, &action, nullptr);
  }
}

void CatchCrashes(SavedActions& saved) {
  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_handler = OnCrash;
  crash.sa_flags = SA_RESETHAND;
  for (const int signal : kCrashSignals) sigaction(signal, &crash, &saved[signal]);
}

void ReleaseSignals(const SavedActions& saved) {
  ReleaseEndingSignals(saved);
  for (const int signal : kCrashSignals) sigaction(signal, &saved[signal], nullptr);
  sigaction(SIGWINCH, &saved[SIGWINCH], nullptr);
  sigaction(SIGCONT, &saved[SIGCONT], nullptr);
  sigaction(SIGTSTP, &saved[SIGTSTP], nullptr);
}

void PrepareRestore(const termios& shell_modes) {
  g_shell_termios = shell_modes;
  g_terminal_out = OpenForBoundedWrites(STDOUT_FILENO);
}

void AddToResetSequence(const char* capability) {
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return;
  const std::size_t length = std::strlen(capability);
  if (g_reset_length + length >= sizeof g_reset_sequence) return;
  std::memcpy(g_reset_sequence + g_reset_length, capability, length);
  g_reset_length += length;
}

std::string_view ResetSequence() { return {g_reset_sequence, g_reset_length}; }

void ForgetRestore() {
  const int out = g_terminal_out.exchange(-1);
  if (out >= 0 && out != STDOUT_FILENO) close(out);
}

}  // namespace terminal

[[noreturn]] void TerminalConsole::EndBySignal(int signal) { DieBy(signal); }

}  // namespace dnasaver
