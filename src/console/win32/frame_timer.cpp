#include "console/win32/frame_timer.h"

#include "console/monotonic_clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace dnasaver {

FrameTimer::FrameTimer() {
  // High resolution where the system has it: an ordinary timer keeps the system's
  // tick of about 16 ms, as long as a frame.
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                  TIMER_ALL_ACCESS);
  if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

FrameTimer::~FrameTimer() {
  if (timer_ != nullptr) CloseHandle(timer_);
}

bool FrameTimer::WaitForMessages(std::int64_t deadline_ns) {
  for (;;) {
    const std::int64_t left = deadline_ns == kForever ? -1 : deadline_ns - MonotonicNs();
    if (deadline_ns != kForever && left <= 0) return false;
    DWORD count = 0;
    DWORD timeout = INFINITE;
    if (left > 0) {
      LARGE_INTEGER due{};
      due.QuadPart = -((left + 99) / 100);  // relative, in 100 ns, rounded up
      if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        count = 1;
      } else {
        timeout = static_cast<DWORD>((left + 999'999) / 1'000'000);
      }
    }
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, count == 1 ? &timer_ : nullptr, timeout,
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0 + count) return true;  // messages
    // The timer, or the timeout: the counter decides whether the deadline has come.
  }
}

}  // namespace dnasaver
