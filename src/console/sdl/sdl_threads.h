// What starting SDL's parts needs around it: the threads SDL starts (video, audio,
// sound servers' clients) must never run the program's signal handlers, and the
// libraries under it must not print on the terminal.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace dnasaver {

// Blocks every signal sent from outside in the calling thread while it lives: the
// threads started meanwhile inherit that mask and keep it, so that the kernel hands
// such signals to the main thread, whose handlers then also wake its waits. Faults
// (a bad address, a bad instruction) stay with the thread that makes them.
class SignalsKeptFromThreads {
 public:
  SignalsKeptFromThreads() {
    sigset_t all;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
      sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsKeptFromThreads() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsKeptFromThreads(const SignalsKeptFromThreads&) = delete;
  SignalsKeptFromThreads& operator=(const SignalsKeptFromThreads&) = delete;

 private:
  sigset_t saved_{};
};

// Sends stderr to /dev/null while it lives: display and sound libraries print their
// own complaints there (a display server that is not there, for one); SDL's error
// text says what the program needs to say.
class StderrSilenced {
 public:
  StderrSilenced() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && saved_ >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~StderrSilenced() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_;
};

}  // namespace dnasaver
