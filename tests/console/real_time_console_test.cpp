#include "console/real_time_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace dnasaver {
namespace {

// A console on the real clock whose input is scripted and whose waits return at
// once, recording whether each was already over when it began to wait.
class ScriptedConsole : public RealTimeConsole {
 public:
  ScriptedConsole() { StartClock(); }

  // A paced show's wait for its next frame, a second away; whether the frame's time came.
  bool WaitForTheNextFrame() { return WaitForFrameOrKey(NowNs() + 1'000'000'000); }

  int keys_waiting = 0;      // there before the next wait: read by the next ReadInput
  int keys_during_wait = 0;  // read once the next wait is under way
  std::vector<bool> waits_over;

 protected:
  void LookAtClock() override {}
  void ReadInput() override {
    for (; keys_waiting > 0; --keys_waiting) Read();
  }
  void WaitUntil(std::int64_t deadline_ns) override {
    // As a real console's wait in the kernel, which returns at once for input that
    // is already there.
    ReadInput();
    for (; keys_during_wait > 0; --keys_during_wait) Read();
    waits_over.push_back(WaitOver(NowNs(), deadline_ns));
  }

 private:
  // The clock moves on before and after each key, so that every key is read
  // strictly before or after the moment a wait begins.
  static void ClockMovesOn() {
    const std::int64_t now = NowNs();
    while (NowNs() == now) {
    }
  }
  void Read() {
    ClockMovesOn();
    keys().Push(KeyText::Char('x'));
    KeyRead(NowNs());
    ClockMovesOn();
  }
};

TEST(RealTimeConsole, OnlyAKeyReadAfterASleepBeganCutsIt) {
  struct Case {
    const char* what;
    int keys_waiting;
    int keys_during_wait;
    bool cut;
  };
  const Case cases[] = {
      {"no key", 0, 0, false},
      {"a key read before the sleep began", 1, 0, false},
      {"a key read during the sleep", 0, 1, true},
      {"keys both before and during", 2, 1, true},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    console.keys_waiting = c.keys_waiting;
    console.keys_during_wait = c.keys_during_wait;
    console.SleepSeconds(5);
    ASSERT_EQ(console.waits_over.size(), 1u) << c.what;
    EXPECT_EQ(console.waits_over[0], c.cut) << c.what;
    // Cut short or not, every key stays queued for the show.
    for (int k = 0; k < c.keys_waiting + c.keys_during_wait; ++k)
      EXPECT_EQ(console.PollKey(), KeyText::Char('x')) << c.what;
    EXPECT_TRUE(console.PollKey().empty()) << c.what;
  }
}

// A paced show waits for its next frame with its screen caught up: any key in the
// queue ends that wait, since the show takes keys only between waits.
TEST(RealTimeConsole, AnyKeyEndsAPacedShowsWaitForItsFrame) {
  struct Case {
    const char* what;
    int keys_waiting;
    int keys_during_wait;
    bool cut;
  };
  const Case cases[] = {
      {"no key", 0, 0, false},
      {"a key read before the wait began", 1, 0, true},
      {"a key read during the wait", 0, 1, true},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    console.keys_waiting = c.keys_waiting;
    console.keys_during_wait = c.keys_during_wait;
    EXPECT_EQ(console.WaitForTheNextFrame(), !c.cut) << c.what << ": whether the frame's time came";
    ASSERT_EQ(console.waits_over.size(), 1u) << c.what;
    EXPECT_EQ(console.waits_over[0], c.cut) << c.what;
    for (int k = 0; k < c.keys_waiting + c.keys_during_wait; ++k)
      EXPECT_EQ(console.PollKey(), KeyText::Char('x')) << c.what;
    EXPECT_TRUE(console.PollKey().empty()) << c.what;
  }
}

TEST(RealTimeConsole, AKeyThatCutOneSleepDoesNotCutTheNext) {
  ScriptedConsole console;
  console.keys_during_wait = 1;
  console.SleepSeconds(1);
  console.SleepSeconds(1);
  EXPECT_EQ(console.waits_over, (std::vector<bool>{true, false}));
}

TEST(RealTimeConsole, ReadKeyTakesAKeyThatWasAlreadyWaiting) {
  ScriptedConsole console;
  console.keys_waiting = 1;
  EXPECT_EQ(console.ReadKey(), 'x');
  EXPECT_EQ(console.waits_over, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace dnasaver
