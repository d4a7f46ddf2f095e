#include "console/ending_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "console/console.h"

namespace dnasaver {
namespace {

// Each case runs in a child of its own: the first ending signal stays for the
// process, as it decides how the program ends.

// What the terminal and the window both take: the signals sent to end a program,
// not only the usual four, and the real-time ones. The first decides; each wakes.
void RaiseSeveral() {
  SavedSignalActions saved{};
  if (!OpenWakePipe()) std::_Exit(10);
  CatchEndingSignals(saved);
  for (const int signal : {SIGUSR1, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGRTMIN + 2}) {
    raise(signal);
    pollfd wake{WakeFd(), POLLIN, 0};
    if (poll(&wake, 1, 1000) != 1) std::_Exit(11);
    DrainWakePipe();
  }
  if (EndingSignal() != SIGUSR1) std::_Exit(12);
  try {
    CheckEndingSignal();
  } catch (const Interrupted& interrupted) {
    std::_Exit(interrupted.signal == SIGUSR1 ? 0 : 14);
  }
  std::_Exit(13);
}

TEST(EndingSignalsDeathTest, TheFirstOfAnyEndingSignalDecidesAndEachWakesTheWait) {
  EXPECT_EXIT(RaiseSeveral(), ::testing::ExitedWithCode(0), "");
}

// Once they are given back, an ending signal has its usual effect again.
void CatchAndGiveBack() {
  SavedSignalActions saved{};
  CatchEndingSignals(saved);
  ReleaseEndingSignals(saved);
  raise(SIGUSR2);
  std::_Exit(0);
}

TEST(EndingSignalsDeathTest, GivenBackTheyEndTheProgramAsBefore) {
  EXPECT_EXIT(CatchAndGiveBack(), ::testing::KilledBySignal(SIGUSR2), "");
}

void SayGivenBack() {
  const char text[] = "given back\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, text, sizeof text - 1);
}

// A program that does not end after the first ending signal (its write waits for
// ever) is ended by the watchdog, by that signal, after what it gives back.
void HangAfterASignal() {
  SavedSignalActions saved{};
  OpenWakePipe();
  MakeWatchdog(SayGivenBack);
  CatchEndingSignals(saved);
  raise(SIGTERM);
  raise(SIGINT);  // a later one changes nothing
  for (int i = 0; i < 100; ++i) usleep(100'000);  // ten seconds, unless ended
  std::_Exit(0);
}

TEST(EndingSignalsDeathTest, TheWatchdogEndsAProgramThatDoesNotEndBySignal) {
  EXPECT_EXIT(HangAfterASignal(), ::testing::KilledBySignal(SIGTERM), "given back");
}

}  // namespace
}  // namespace dnasaver
