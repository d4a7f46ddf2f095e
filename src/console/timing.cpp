/*
 * Turns clock units into whole ticks and back, and lines tones up behind the end of the last one.
 */
#include "console/timing.h"

#include <algorithm>
#include <cmath>

#include "console/devices.h"

namespace dnasaver {

std::int64_t Timing::TickAt(std::int64_t time) const {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(time) / tick_length_));
}

// Rounded up, so TickAt gives the same tick back: at 54.9 units a tick, tick 1 starts at 55, as 54
// still lies in tick 0.
std::int64_t Timing::TickStart(std::int64_t tick) const {
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(tick) * tick_length_));
}

std::int64_t Timing::SleepEnd(std::int64_t now, int seconds) const {
  return TickStart(TickAt(now) + SleepTicks(seconds));
}

Timing::Tone Timing::NextTone(std::int64_t now, float ticks) {
  const auto length =
      static_cast<std::int64_t>(ToneSubticks(ticks) * tick_length_ / kSubticksPerTick);
  const Tone tone{std::max(now, tone_end_), length};
  tone_end_ = tone.start + tone.length;
  return tone;
}

}  // namespace dnasaver
