// The timing rules on a fake clock, in the units of both consoles: the simulated
// console's 1/32 ticks and the terminal's nanoseconds.
#include "console/timing.h"

#include <gtest/gtest.h>

#include "console/devices.h"

namespace dnasaver {
namespace {

constexpr double kTickNs = kTickSeconds * 1e9;

class TimingIn : public ::testing::TestWithParam<double> {};

TEST_P(TimingIn, SleepEndsOnTheKthTickAfterTheCall) {
  const double tick = GetParam();
  const Timing timing(tick);
  for (const int seconds : {1, 2, 3, 5}) {
    const int k = SleepTicks(seconds);
    // From the start of a tick, from just after it and from just before the next.
    for (const std::int64_t at_tick : {0, 1, 7, 1000, 1572999}) {
      const std::int64_t begins = timing.TickStart(at_tick);
      for (const std::int64_t now : {begins, begins + 1, timing.TickStart(at_tick + 1) - 1}) {
        ASSERT_EQ(timing.TickAt(now), at_tick);
        const std::int64_t end = timing.SleepEnd(now, seconds);
        EXPECT_EQ(end, timing.TickStart(at_tick + k)) << seconds << " s at " << now;
        EXPECT_EQ(timing.TickAt(end), at_tick + k);
        EXPECT_EQ(timing.TickAt(end - 1), at_tick + k - 1) << "not a unit later than the tick";
      }
    }
  }
}

TEST_P(TimingIn, TonesFollowBackToBackAndAfterSilenceStartAtOnce) {
  const double tick = GetParam();
  Timing timing(tick);
  const auto length = static_cast<std::int64_t>(66 * tick / 32);  // Tone(f, 2.0)
  // Four tones from silence: each call after the first waits for the one sounding.
  std::int64_t now = 5000;
  for (int i = 0; i < 4; ++i) {
    const Timing::Tone tone = timing.NextTone(now, 2.0f);
    EXPECT_EQ(tone.start, 5000 + i * length) << i;
    EXPECT_EQ(tone.length, length);
    now = tone.start;  // the caller waited until its tone began
  }
  EXPECT_TRUE(timing.Sounding(now + length - 1));
  EXPECT_FALSE(timing.Sounding(now + length));
  // After silence a tone starts when it is asked for.
  const std::int64_t later = now + 3 * length;
  EXPECT_EQ(timing.NextTone(later, 2.0f).start, later);
  // Stopped, the next tone does not wait for the rest of the cut one.
  timing.StopTone(later + 1);
  EXPECT_FALSE(timing.Sounding(later + 1));
  EXPECT_EQ(timing.NextTone(later + 2, 2.0f).start, later + 2);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimingIn, ::testing::Values(32.0, kTickNs), [](const auto& info) {
  return info.param == 32.0 ? "Subticks" : "Nanoseconds";
});

TEST(Timing, OnlyKeysPressedAfterTheCallEndASleep) {
  EXPECT_FALSE(Timing::KeyEndsSleep(99, 100));
  EXPECT_FALSE(Timing::KeyEndsSleep(100, 100)) << "already in the queue when the sleep began";
  EXPECT_TRUE(Timing::KeyEndsSleep(101, 100));
}

}  // namespace
}  // namespace dnasaver
