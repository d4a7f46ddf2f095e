#include "console/terminal/terminal_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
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

// What the handlers note. A handler may run on any thread (the sound library's
// among them), so these are atomics that never take a lock.
static_assert(std::atomic<int>::is_always_lock_free);
// The first ending signal decides how the program ends; later ones are ignored.
std::atomic<int> g_signal{0};
std::atomic<int> g_resized{0};
std::atomic<int> g_continued{0};
std::atomic<int> g_stop_asked{0};  // Ctrl+Z
int g_wake_pipe[2] = {-1, -1};

// Armed by the first ending signal: should the program not have ended this long
// after it (the terminal takes no output, and a write inside curses waits for ever),
// the watchdog gives the terminal back from the signal handler and ends it there.
constexpr long kWatchdogNs = 800'000'000;
// How long that last restore may wait for the terminal to take the reset sequence.
constexpr std::int64_t kRestoreWaitNs = 200'000'000;
timer_t g_watchdog{};
std::atomic<int> g_have_watchdog{0};

void Wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(g_wake_pipe[1], &byte, 1);
  errno = saved;
}

void OnEndSignal(int signal) {
  int none = 0;
  if (g_signal.compare_exchange_strong(none, signal)) {
    if (g_have_watchdog != 0) {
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

// The terminal is given back before the program stops, outside the handler.
void OnStop(int) {
  g_stop_asked = 1;
  Wake();
}

struct ProcessIds {
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

// The parent, process group and session of `pid`, from /proc; false once it is gone.
bool ReadIds(pid_t pid, ProcessIds& ids) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t count = read(fd, text, sizeof text - 1);
  close(fd);
  if (count <= 0) return false;
  text[count] = '\0';
  // The command name, in parentheses, may hold anything: the fields follow its last ')'.
  const char* after_name = std::strrchr(text, ')');
  int parent = 0;
  int group = 0;
  int session = 0;
  if (after_name == nullptr ||
      std::sscanf(after_name + 1, " %*c %d %d %d", &parent, &group, &session) != 3) {
    return false;
  }
  ids = {parent, group, session};
  return true;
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

bool TakeResized() { return g_resized.exchange(0) != 0; }

bool TakeContinued() { return g_continued.exchange(0) != 0; }

bool TakeStopAsked() { return g_stop_asked.exchange(0) != 0; }

void NoteContinued() {
  g_continued = 1;
  g_resized = 1;
}

bool ProcessGroupOrphaned() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  auto continues_group = [&](const ProcessIds& parent) {
    return parent.group != group && parent.session == session;
  };
  // Mostly the program's own parent is the shell that would continue it.
  ProcessIds parent;
  if (ReadIds(getppid(), parent) && continues_group(parent)) return false;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool orphaned = true;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    ProcessIds member;
    if (!ReadIds(static_cast<pid_t>(pid), member) || member.group != group) continue;
    if (ReadIds(member.parent, parent) && continues_group(parent)) {
      orphaned = false;
      break;
    }
  }
  closedir(proc);
  return orphaned;
}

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
  g_have_watchdog = timer_create(CLOCK_MONOTONIC, &watchdog, &g_watchdog) == 0 ? 1 : 0;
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
  if (g_have_watchdog.exchange(0) != 0) timer_delete(g_watchdog);
  for (const int signal : EndSignals()) sigaction(signal, &saved[signal], nullptr);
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
