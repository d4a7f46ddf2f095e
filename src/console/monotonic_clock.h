// The clock that every real console's waits are measured on.
#pragma once

#include <climits>
#include <cstdint>

namespace dnasaver {

// Monotonic nanoseconds, from an arbitrary start; safe in a signal handler.
std::int64_t MonotonicNs();

// A deadline that never comes.
inline constexpr std::int64_t kForever = INT64_MAX;

}  // namespace dnasaver
