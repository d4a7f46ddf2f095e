#include "console/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "console/monotonic_clock.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_stderr.h"
#include "console/terminal/terminal_writes.h"

namespace dnasaver {

namespace terminal {

namespace {

// The first ending signal decides how the program ends; later ones are ignored.
volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_wake_pipe[2] = {-1, -1};

// Armed by the first ending signal: should the program not have ended this long
// after it (the terminal takes no output, and a write inside curses waits for ever),
// the watchdog gives the terminal back from the signal handler and ends it there.
constexpr long kWatchdogNs = 800'000'000;
// How long that last restore may wait for the terminal to take the reset sequence.
constexpr std::int64_t kRestoreWaitNs = 200'000'000;
timer_t g_watchdog{};
bool g_have_watchdog = false;

void Wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(g_wake_pipe[1], &byte, 1);
  errno = saved;
}

void OnEndSignal(int signal) {
  if (g_signal == 0) {
    g_signal = signal;
    if (g_have_watchdog) {
      itimerspec once{};
      once.it_value.tv_nsec = kWatchdogNs;
      timer_settime(g_watchdog, 0, &once, nullptr);
    }
  }
  Wake();
}

void OnResize(int signal) {
  if (signal == SIGCONT) g_continued = 1;
  g_resized = 1;
  Wake();
}

// Signals whose default action ends the process. Those that ask the program to end
// from outside (a key, kill, a limit) set the flag, and the program ends in good
// order: a write that hits the file-size limit or a closed pipe then fails with an
// error instead of killing. Those that report a fault of the program itself (a
// crash, abort, a trap or a refused system call) give the terminal back in the
// handler, since the program cannot go on.
constexpr int kEndSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                               SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                               SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Every signal the program handles while it has the terminal: the ones above and the
// real-time signals, which are only ever sent from outside.
std::vector<int> EndSignals() {
  std::vector<int> signals(std::begin(kEndSignals), std::end(kEndSignals));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

// What a crash needs to give the terminal back, made ready while nothing is wrong.
termios g_shell_termios{};
char g_reset_sequence[128] = {};
std::size_t g_reset_length = 0;
int g_terminal_out = -1;  // the terminal, opened again without blocking, or -1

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

void OnEndSignalInfo(int signal, siginfo_t* info, void*) {
  if (signal == SIGALRM && info != nullptr && info->si_code == SI_TIMER) {
    // The watchdog: the program did not end in time after the first ending signal.
    if (g_signal != 0) {
      RestoreFromHandler();
      DieBy(g_signal);
    }
    return;
  }
  OnEndSignal(signal);
}

}  // namespace

int EndingSignal() { return g_signal; }

void CheckSignals() {
  if (g_signal != 0) throw Interrupted{g_signal};
}

bool TakeResized() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

bool TakeContinued() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}

bool OpenWakePipe() { return pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) == 0; }

int WakeFd() { return g_wake_pipe[0]; }

void DrainWakePipe() {
  char bytes[64];
  while (read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

void MakeWatchdog() {
  sigevent watchdog{};
  watchdog.sigev_notify = SIGEV_THREAD_ID;  // the main thread: its write is the one to cut
  watchdog.sigev_signo = SIGALRM;
  watchdog._sigev_un._tid = gettid();
  g_have_watchdog = timer_create(CLOCK_MONOTONIC, &watchdog, &g_watchdog) == 0;
}

void CatchEndSignals(SavedActions& saved) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_sigaction = OnEndSignalInfo;
  action.sa_flags = SA_SIGINFO;
  for (const int signal : EndSignals()) sigaction(signal, &action, &saved[signal]);
  action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &saved[SIGWINCH]);
  sigaction(SIGCONT, &action, &saved[SIGCONT]);
}

void CatchCrashes(SavedActions& saved) {
  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_handler = OnCrash;
  crash.sa_flags = SA_RESETHAND;
  for (const int signal : kCrashSignals) sigaction(signal, &crash, &saved[signal]);
}

void ReleaseSignals(const SavedActions& saved) {
  if (g_have_watchdog) timer_delete(g_watchdog);
  g_have_watchdog = false;
  for (const int signal : EndSignals()) sigaction(signal, &saved[signal], nullptr);
  for (const int signal : kCrashSignals) sigaction(signal, &saved[signal], nullptr);
  sigaction(SIGWINCH, &saved[SIGWINCH], nullptr);
  sigaction(SIGCONT, &saved[SIGCONT], nullptr);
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
  if (g_terminal_out >= 0 && g_terminal_out != STDOUT_FILENO) close(g_terminal_out);
  g_terminal_out = -1;
}

[[noreturn]] void DieBy(int signal) {
  sigset_t others;
  sigfillset(&others);
  sigdelset(&others, signal);
  sigprocmask(SIG_SETMASK, &others, nullptr);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal, &by_default, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace terminal

[[noreturn]] void TerminalConsole::EndBySignal(int signal) { terminal::DieBy(signal); }

unsigned OpenStandardStreams() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << fd;
    // The lowest free descriptor: this one.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return closed;
}

}  // namespace dnasaver
