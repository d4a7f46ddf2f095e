// The PC's clock: its tick of about 1/18.2 second, the lengths of sleeps and tones
// in ticks, and the time of day kept in ticks since midnight.
#pragma once

#include <cstdint>

namespace dnasaver {

// The PC's timer: 1193182 Hz divided by 65536, about 18.2 ticks a second.
inline constexpr double kTickSeconds = 65536.0 / 1193182.0;
// Tone lengths are measured in 1/32 tick.
inline constexpr int kSubticksPerTick = 32;
inline constexpr double kSubtickSeconds = kTickSeconds / kSubticksPerTick;
// Ticks from one midnight to the next.
inline constexpr std::int64_t kTicksPerDay = 1573040;

// SleepSeconds(n) lasts this many ticks: 18.2 n to the nearest whole number.
int SleepTicks(int seconds);
// A tone of `ticks` lasts this many 1/32 ticks: 22 ticks rounded, times 1.5, rounded down.
int ToneSubticks(float ticks);
// The time of day, in seconds since midnight, at the given tick of the day.
float TimeOfDayAtTick(std::int64_t tick_of_day);
// The tick of the day at a time of day given in seconds.
std::int64_t TickOfDayAt(double seconds_since_midnight);

}  // namespace dnasaver
