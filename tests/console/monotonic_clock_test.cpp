#include "console/monotonic_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace dnasaver {
namespace {

TEST(SystemClock, SleepsNeverEndBeforeTheirDeadlineNorLongAfter) {
  for (const std::int64_t wait_ns : {-5'000'000LL, 0LL, 1'000LL, 700'000LL, 20'000'000LL}) {
    const std::int64_t start = MonotonicNs();
    SleepUntilNs(start + wait_ns);
    const std::int64_t slept = MonotonicNs() - start;
    EXPECT_GE(slept, wait_ns) << wait_ns;
    // Generous: a loaded machine (or Wine) may be late, but not by half a second.
    EXPECT_LT(slept, std::max<std::int64_t>(wait_ns, 0) + 500'000'000) << wait_ns;
  }
}

TEST(SystemClock, MonotonicNanosecondsAdvanceAtTheRateOfTheSystemsClock) {
  // A wrong conversion of the counter's units shows as a clock too fast or too slow.
  const std::int64_t start = MonotonicNs();
  const std::time_t wall_start = std::time(nullptr);
  std::int64_t now = start;
  while (std::time(nullptr) < wall_start + 2) now = MonotonicNs();
  const double seconds = static_cast<double>(now - start) / 1e9;
  EXPECT_GT(seconds, 0.9);
  EXPECT_LT(seconds, 2.2);
}

TEST(SystemClock, TheTimeOfDayIsTheLocalTimesSecondsSinceMidnight) {
  const double seconds = SecondsSinceLocalMidnight();
  ASSERT_GE(seconds, 0.0);
  ASSERT_LT(seconds, 86401.0);
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  ASSERT_NE(local, nullptr);
  const double expected = local->tm_hour * 3600.0 + local->tm_min * 60.0 + local->tm_sec;
  // Within two seconds, across midnight too.
  const double apart = std::fabs(seconds - expected);
  EXPECT_LT(std::min(apart, 86400.0 - apart), 2.0) << seconds << " against " << expected;
}

}  // namespace
}  // namespace dnasaver
