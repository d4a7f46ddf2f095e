#include "console/ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <iterator>

#include "console/console.h"

namespace dnasaver {

namespace {

// What the handlers note. A handler may run on any thread (the sound library's
// among them), so these are atomics that never take a lock.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_signal{0};
std::atomic<int> g_wake_read{-1};
std::atomic<int> g_wake_write{-1};

timer_t g_watchdog{};
std::atomic<int> g_have_watchdog{0};
std::atomic<void (*)()> g_before_dying{nullptr};

// Signals whose default action ends the process, and which ask the program to end
// from outside (a key, kill, a limit, the window's closing session): the program ends
// in good order, and a write that hits the file-size limit or a closed pipe fails
// with an error instead of killing. The real-time signals join them, as they are only
// ever sent from outside. Faults of the program itself (a crash, abort, a trap, a
// refused system call) are the terminal's to handle.
constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                  SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                  SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

template <typename Each>
void ForEachEndingSignal(Each each) {
  for (const int signal : kEndingSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

void OnEndSignal(int signal, siginfo_t* info, void*) {
  if (signal == SIGALRM && info != nullptr && info->si_code == SI_TIMER) {
    // The watchdog: the program did not end in time after the first ending signal.
    if (const int first = g_signal; first != 0) {
      if (const auto before = g_before_dying.load()) before();
      DieBy(first);
    }
    return;
  }
  int none = 0;
  if (g_signal.compare_exchange_strong(none, signal) && g_have_watchdog != 0) {
    itimerspec once{};
    once.it_value.tv_sec = static_cast<time_t>(kWatchdogNs / 1'000'000'000);
    once.it_value.tv_nsec = static_cast<long>(kWatchdogNs % 1'000'000'000);
    timer_settime(g_watchdog, 0, &once, nullptr);
  }
  WakeFromHandler();
}

}  // namespace

int EndingSignal() { return g_signal; }

void CheckEndingSignal() {
  if (const int signal = g_signal; signal != 0) throw Interrupted{signal};
}

bool OpenWakePipe() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  CloseWakePipe();
  g_wake_read = ends[0];
  g_wake_write = ends[1];
  return true;
}

void CloseWakePipe() {
  for (std::atomic<int>* end : {&g_wake_write, &g_wake_read}) {
    const int fd = end->exchange(-1);
    if (fd >= 0) close(fd);
  }
}

int WakeFd() { return g_wake_read; }

void DrainWakePipe() {
  char bytes[64];
  while (read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

void WakeFromHandler() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(g_wake_write, &byte, 1);
  errno = saved;
}

void WriteToWakePipe(char byte) {
  [[maybe_unused]] const auto written = write(g_wake_write, &byte, 1);
}

void MakeWatchdog(void (*before_dying)()) {
  g_before_dying = before_dying;
  if (g_have_watchdog.exchange(0) != 0) timer_delete(g_watchdog);
  sigevent watchdog{};
  watchdog.sigev_notify = SIGEV_THREAD_ID;
  watchdog.sigev_signo = SIGALRM;
  watchdog._sigev_un._tid = gettid();
  g_have_watchdog = timer_create(CLOCK_MONOTONIC, &watchdog, &g_watchdog) == 0 ? 1 : 0;
}

void CatchEndingSignals(SavedSignalActions& saved) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_sigaction = OnEndSignal;
  action.sa_flags = SA_SIGINFO;
  ForEachEndingSignal([&](int signal) { sigaction(signal, &action, &saved[signal]); });
}

void ReleaseEndingSignals(const SavedSignalActions& saved) {
  if (g_have_watchdog.exchange(0) != 0) timer_delete(g_watchdog);
  ForEachEndingSignal([&](int signal) { sigaction(signal, &saved[signal], nullptr); });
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

}  // namespace dnasaver
