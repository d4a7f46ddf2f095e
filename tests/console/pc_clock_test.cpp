/*
 * Checks the conversions between seconds, clock ticks, parts of a tick and the time of day against
 * fixed values.
 */
#include "console/pc_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dnasaver {
namespace {

TEST(Clock, SleepLengthsInTicks) {
  EXPECT_EQ(SleepTicks(1), 18);
  EXPECT_EQ(SleepTicks(2), 36);
  EXPECT_EQ(SleepTicks(3), 55);
  EXPECT_EQ(SleepTicks(5), 91);
}

TEST(Clock, ToneLengthInThirtySecondsOfATick) {
  EXPECT_EQ(ToneSubticks(2.0f), 66);
  EXPECT_EQ(ToneSubticks(1.0f), 33);
  EXPECT_EQ(ToneSubticks(0.5f), 16);  // 11 * 1.5 = 16.5, rounded down
}

TEST(Clock, TimeOfDayStepsByTicksAndWrapsAtMidnight) {
  EXPECT_EQ(TimeOfDayAtTick(0), 0.0f);
  EXPECT_EQ(TimeOfDayAtTick(1), 0.05f);
  // 18 ticks are 18 * 86400 / 1573040 = 0.9887 s, which is cut to hundredths, not rounded to 0.99.
  EXPECT_EQ(TimeOfDayAtTick(18), 0.98f);
  EXPECT_NEAR(TimeOfDayAtTick(kTicksPerDay - 1), 86399.94f, 0.001f);
  EXPECT_EQ(TickOfDayAt(86400.0), 0);
  EXPECT_EQ(TickOfDayAt(3600.0), 65543);  // 1573040 / 24 = 65543.3
}

}  // namespace
}  // namespace dnasaver
