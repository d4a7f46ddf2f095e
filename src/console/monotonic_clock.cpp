#include "console/monotonic_clock.h"

#include <cerrno>
#include <ctime>

namespace dnasaver {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t ThreadCpuNs() {
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0) {
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
#endif
  return MonotonicNs();
}

double SecondsSinceLocalMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void SleepUntilNs(std::int64_t deadline_ns) {
  // Relative sleeps, again after a signal, so that the wait is on the same clock
  // as MonotonicNs whatever the system's clock_nanosleep supports.
  for (std::int64_t left = deadline_ns - MonotonicNs(); left > 0; left = deadline_ns - MonotonicNs()) {
    timespec wait{static_cast<std::time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
    nanosleep(&wait, nullptr);
  }
}

}  // namespace dnasaver
