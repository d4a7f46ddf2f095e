// What the consoles on the real clock share, the terminal and the window: the
// monotonic clock from the console's start, the timing rules on it, which key cuts
// a wait short, tones on the speaker, and every wait of the show made of the one
// wait each console provides.
#pragma once

#include <cstdint>
#include <memory>

#include "console/devices.h"
#include "console/monotonic_clock.h"
#include "console/sound/speaker.h"
#include "console/timing.h"

namespace dnasaver {

class RealTimeConsole : public Console {
 public:
  ~RealTimeConsole() override;

  // Monotonic nanoseconds, the clock that all waits are measured on.
  static std::int64_t NowNs() { return MonotonicNs(); }

  // Opens the sound device during the next wait, so that the first tone finds it ready.
  void PrepareTones() override { open_speaker_ = true; }

 protected:
  // The flat-out shows keep the machine's pace, measured as they run.
  RealTimeConsole() { SetPlainWork(false); }

  // Brings the picture up to date and waits in the kernel until WaitOver says the
  // wait is over (its deadline, or the key that ends it); calls OpenSpeakerIfAsked
  // once the picture is up.
  virtual void WaitUntil(std::int64_t deadline_ns) = 0;
  // Reads whatever input has arrived into the key queue, without waiting, telling
  // KeyRead of each key.
  virtual void ReadInput() = 0;
  // Each key the console reads, as it joins the queue: a sleep under way may end.
  void KeyRead(std::int64_t read_at_ns) { wake_.KeyArrived(read_at_ns); }
  // Whether the wait under way is over at `now_ns`.
  bool WaitOver(std::int64_t now_ns, std::int64_t deadline_ns) const {
    return wake_.Over(now_ns, deadline_ns, !keys().empty());
  }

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
  std::int64_t WorkClockNs() override { return ThreadCpuNs(); }
  bool WaitForFrameOrKey(std::int64_t until_ns) override;

 private:
  // Every wait of the show. Before a sleep the input that came before it is read
  // first, so that only a key read after the sleep began counts as new.
  void Wait(std::int64_t deadline_ns, WaitWake::On wake);

  std::int64_t start_ns_ = 0;
  Timing timing_{kTickSeconds * 1e9};
  WaitWake wake_;
  bool open_speaker_ = false;
  std::unique_ptr<Speaker> speaker_;
};

}  // namespace dnasaver
