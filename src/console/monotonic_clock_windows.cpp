#include "console/monotonic_clock.h"

#include <windows.h>

// Windows 10 1803's, which older headers lack.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace dnasaver {

namespace {
std::int64_t CounterFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}
}  // namespace

// Windows counts a thread's time in scheduler ticks of about 16 ms, far too coarse
// for a millisecond's run: the monotonic clock stands in.
std::int64_t ThreadCpuNs() { return MonotonicNs(); }

std::int64_t MonotonicNs() {
  static const std::int64_t frequency = CounterFrequency();
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart: counts times 1e9 would overflow after days.
  const std::int64_t count = counter.QuadPart;
  return count / frequency * 1'000'000'000 + count % frequency * 1'000'000'000 / frequency;
}

double SecondsSinceLocalMidnight() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return local.wHour * 3600.0 + local.wMinute * 60.0 + local.wSecond + local.wMilliseconds / 1e3;
}

void SleepUntilNs(std::int64_t deadline_ns) {
  // A high-resolution waitable timer where the system has one (Windows 10 1803 on);
  // an ordinary one, which keeps the system's tick, elsewhere. Either may end a
  // little early by the counter: the loop waits out the rest.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  for (std::int64_t left = deadline_ns - MonotonicNs(); left > 0; left = deadline_ns - MonotonicNs()) {
    LARGE_INTEGER due{};
    due.QuadPart = -((left + 99) / 100);  // relative, in 100 ns units, rounded up
    if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer, INFINITE);
    } else {
      Sleep(static_cast<DWORD>((left + 999'999) / 1'000'000));
    }
  }
  if (timer != nullptr) CloseHandle(timer);
}

}  // namespace dnasaver
