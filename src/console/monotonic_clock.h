// What a console on the real clock needs of the operating system: the monotonic
// clock that every wait is measured on, the time of day, and a plain wait. POSIX
// (monotonic_clock.cpp) and Windows (monotonic_clock_windows.cpp) each give these;
// nothing else in the show's console depends on the system.
#pragma once

#include <climits>
#include <cstdint>

namespace dnasaver {

// Monotonic nanoseconds, from an arbitrary start; safe in a signal handler.
std::int64_t MonotonicNs();

// The time of day on the system's clock, in the local time zone: seconds since
// midnight, 0 to just under 86400 (a leap second aside).
double SecondsSinceLocalMidnight();

// Nanoseconds that the calling thread has run on a CPU, from an arbitrary start: a
// stretch of work timed on it says how fast the machine runs the work, whatever
// else took the core meanwhile. Where the system has no such clock to the
// nanosecond, the monotonic clock.
std::int64_t ThreadCpuNs();

// Waits until the monotonic clock reaches `deadline_ns`; never returns before it.
void SleepUntilNs(std::int64_t deadline_ns);

// A deadline that never comes.
inline constexpr std::int64_t kForever = INT64_MAX;

}  // namespace dnasaver
