/*
 * Stateless conversions between seconds, timer ticks and subticks, each with its own rounding.
 */
#include "console/pc_clock.h"

#include <cmath>

namespace dnasaver {

int SleepTicks(int seconds) { return static_cast<int>(std::lround(18.2 * seconds)); }

int ToneSubticks(float ticks) {
  // Halves go to the even number in the default rounding mode: 0.25 ticks give 5.5, then 6, then 9
  // subticks.
  const double rounded = std::nearbyint(22.0 * static_cast<double>(ticks));
  return static_cast<int>(std::floor(rounded * 1.5));
}

// The clock keeps hundredths of a second, worked out from the tick count.
float TimeOfDayAtTick(std::int64_t tick_of_day) {
  const std::int64_t hundredths = tick_of_day * 8640000 / kTicksPerDay;
  const double seconds =
      static_cast<double>(hundredths / 100) + static_cast<double>(hundredths % 100) / 100.0;
  return static_cast<float>(seconds);
}

std::int64_t TickOfDayAt(double seconds_since_midnight) {
  const auto tick = static_cast<std::int64_t>(seconds_since_midnight * kTicksPerDay / 86400.0);
  // The second remainder brings a negative tick into the day: -18 becomes 1573022.
  return ((tick % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
}

}  // namespace dnasaver
