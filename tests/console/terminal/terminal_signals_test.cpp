#include "console/terminal/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <thread>

namespace dnasaver {
namespace {

// Waits up to `wait_ms` for the wake pipe, then takes what the handlers noted.
struct Noted {
  bool woken = false;
  bool resized = false;
  bool stop_asked = false;
};
Noted TakeNoted(int wait_ms) {
  Noted noted;
  pollfd wake{WakeFd(), POLLIN, 0};
  noted.woken = poll(&wake, 1, wait_ms) == 1;
  DrainWakePipe();
  noted.resized = terminal::TakeResized();
  noted.stop_asked = terminal::TakeStopAsked();
  return noted;
}

class TerminalSignals : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WakeFd() >= 0 || OpenWakePipe()); }
  void TearDown() override {
    terminal::ReleaseSignals(saved_);
    sigaction(SIGTSTP, &tstp_before_, nullptr);
  }
  void Catch(void (*tstp_on_entry)(int)) {
    sigaction(SIGTSTP, nullptr, &tstp_before_);
    struct sigaction entry {};
    entry.sa_handler = tstp_on_entry;
    sigemptyset(&entry.sa_mask);
    sigaction(SIGTSTP, &entry, nullptr);
    terminal::CatchEndSignals(saved_);
  }

  terminal::SavedActions saved_{};
  struct sigaction tstp_before_ {};
};

// A handler may run on another thread (the sound library's): what it notes still
// reaches the main thread, and wakes its wait.
TEST_F(TerminalSignals, AHandlerOnAnotherThreadWakesTheMainThreadWithWhatItNoted) {
  Catch(SIG_DFL);
  std::thread other([] {
    raise(SIGWINCH);  // raise: the handler runs on this thread
    raise(SIGTSTP);
  });
  other.join();
  const Noted noted = TakeNoted(1000);
  EXPECT_TRUE(noted.woken);
  EXPECT_TRUE(noted.resized);
  EXPECT_TRUE(noted.stop_asked)
      << "Ctrl+Z is the program's to handle: it gives the terminal back first";
  const Noted again = TakeNoted(0);
  EXPECT_FALSE(again.resized || again.stop_asked) << "each is taken once";
}

// The kernel's SIGCONT, whoever stopped the program (Ctrl+Z's own stop included), is
// what has the next input read follow the size and redraw everything.
TEST_F(TerminalSignals, ContinuingIsNotedAsAResizeAfterAStop) {
  Catch(SIG_DFL);
  raise(SIGCONT);
  Noted noted = TakeNoted(1000);
  EXPECT_TRUE(noted.woken);
  EXPECT_TRUE(noted.resized);
  EXPECT_TRUE(terminal::TakeContinued());
  raise(SIGWINCH);
  noted = TakeNoted(1000);
  EXPECT_TRUE(noted.resized);
  EXPECT_FALSE(terminal::TakeContinued()) << "a resize alone is no continuing";
}

// Started with Ctrl+Z ignored (tmux runs its lock command so), the program keeps it
// ignored: nothing could continue a stopped lock screen.
TEST_F(TerminalSignals, ACtrlZIgnoredAtStartStaysIgnored) {
  Catch(SIG_IGN);
  raise(SIGTSTP);
  EXPECT_FALSE(TakeNoted(100).stop_asked);
  struct sigaction now {};
  sigaction(SIGTSTP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace dnasaver
