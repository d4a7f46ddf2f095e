/*
 * Reads the system's monotonic clock, which setting the wall clock does not move.
 */
#include "console/monotonic_clock.h"

#include <ctime>

namespace dnasaver {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace dnasaver
