// The console's waits on Windows: a waitable timer set to the wait's deadline on the
// monotonic clock, waited for together with the window's messages.
#pragma once

#include <windows.h>

#include <cstdint>

namespace dnasaver {

class FrameTimer {
 public:
  FrameTimer();
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Until the messages of this thread's windows, or `deadline_ns` (kForever: none);
  // whether messages came. Never ends for the time before the deadline.
  bool WaitForMessages(std::int64_t deadline_ns);

 private:
  HANDLE timer_ = nullptr;
};

}  // namespace dnasaver
