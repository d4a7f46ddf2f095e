// Loaded into dnasaver by the end-to-end tests (LD_PRELOAD): a slow machine. Every
// reading of the monotonic clock first takes SLOW_CLOCK_US microseconds, as if the
// show's work between two readings had taken that long, so that a flat-out stretch
// of the show (the intro's fill) lasts long enough for frames to fall inside it.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

long DelayNs() {
  const char* text = std::getenv("SLOW_CLOCK_US");
  return text == nullptr ? 0 : std::strtol(text, nullptr, 10) * 1000;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
  static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  static const long delay_ns = DelayNs();
  if (clock == CLOCK_MONOTONIC && delay_ns > 0) {
    timespec pause{delay_ns / 1'000'000'000, delay_ns % 1'000'000'000};
    nanosleep(&pause, nullptr);
  }
  return real(clock, now);
}
