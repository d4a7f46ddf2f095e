// What the consoles on the real clock share, the terminal and the window: the
// monotonic clock from the console's start, the timing rules on it, tones on the
// speaker, and every wait of the show made of the one wait each console provides.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "console/devices.h"
#include "console/speaker.h"
#include "console/timing.h"

namespace dnasaver {

class RealTimeConsole : public Console {
 public:
  ~RealTimeConsole() override;

  // Monotonic nanoseconds, the clock that all waits are measured on.
  static std::int64_t NowNs();

  // Opens the sound device during the next wait, so that the first tone finds it ready.
  void PrepareTones() override { open_speaker_ = true; }

 protected:
  // The flat-out shows keep the machine's pace, measured as they start.
  RealTimeConsole() { SetPlainWork(false); }

  enum class WakeOn {
    kNothing,       // only the deadline
    kNewKey,        // or a key pressed after the wait began
    kAnyQueuedKey,  // or any key in the queue
  };
  static constexpr std::int64_t kForever = INT64_MAX;
  // Brings the picture up to date and waits in the kernel until `deadline_ns` or
  // the wake condition; calls OpenSpeakerIfAsked once the picture is up.
  virtual void WaitUntil(std::int64_t deadline_ns, WakeOn wake) = 0;

  // Ticks count from here, and the time of day is read from the system's clock:
  // the console calls it once it is ready to show the picture.
  void StartClock();
  std::int64_t StartNs() const { return start_ns_; }
  void OpenSpeakerIfAsked();
  // Silence, and the sound device closed.
  void CloseSpeaker();

  char DoReadKey() override;
  void DoSleepSeconds(int seconds) override;
  void DoTone(int frequency, float ticks) override;
  std::int64_t CurrentTick() override;
  void WaitForTick(std::int64_t tick) override;
  [[noreturn]] void DoEndProgram() override;
  std::int64_t PaceClockNs() override { return NowNs(); }
  bool WaitForFrameOrKey(std::int64_t until_ns) override;

 private:
  std::int64_t start_ns_ = 0;
  Timing timing_{kTickSeconds * 1e9};
  bool open_speaker_ = false;
  std::unique_ptr<Speaker> speaker_;
};

}  // namespace dnasaver
