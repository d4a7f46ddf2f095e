// A console for tests: a virtual clock, keys scripted to arrive at chosen virtual
// times or polls, tones recorded instead of played, frames sampled as a display
// would take them, and the screen model open to inspection. Virtual time moves
// through the waits, and by a small cost for every other operation, so that the
// flat-out stretches take time too. Whole runs take microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "console/devices.h"
#include "console/timing.h"

namespace dnasaver {

// The show ran past the limits a test set, or waits for a key that will never come.
class SimulationLimit : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SimulatedConsole : public Console {
 public:
  // Virtual time counts in 1/32 clock ticks from the start.
  using Subticks = std::int64_t;

  struct ToneRecord {
    Subticks start;
    int frequency;
    Subticks length;
    bool operator==(const ToneRecord&) const = default;
  };

  explicit SimulatedConsole(double time_of_day_at_start = 0.0);

  // Scripted keys: arrive once virtual time reaches `at`, or at the start of the
  // n-th call of PollKey (counting from 1), whichever kind is given.
  void PressAt(Subticks at, KeyText key);
  void PressAtSeconds(double seconds, KeyText key);
  void PressAtPoll(std::int64_t poll, KeyText key);

  // Called as each SleepSeconds begins, so a test can look at the picture the show holds.
  void OnSleep(std::function<void(int seconds)> observer) { on_sleep_ = std::move(observer); }

  // Called with every frame a display would show: the screen as it stands at the
  // instant the frame falls due, also in the middle of the show's work, and the
  // count of operations made by then. Waits show the picture they hold.
  void OnFrame(std::function<void(const Screen&, std::int64_t operations)> observer) {
    on_frame_ = std::move(observer);
  }

  // Keeps the flat-out shows to this many units of work (rounds, placements) a
  // virtual second, from their first unit on; without it they run one by one.
  void SetPace(double units_per_second);
  // Keeps the flat-out shows to the pace they measure on the virtual clock, as the
  // real consoles do: the operation cost (SetOperationCost) is the machine's speed.
  void KeepMachinePace();
  // Called as each unit of paced work begins, before anything is decided for it.
  void OnWork(std::function<void()> observer);
  using Console::WorkDone;

  // The virtual time every console operation outside the waits takes.
  void SetOperationCost(double nanoseconds) { operation_ns_ = nanoseconds; }
  static constexpr double kDefaultOperationNs = 5.0;

  // Stops a run that goes on for longer than this: polls, or virtual time.
  void SetLimits(std::int64_t max_polls, Subticks max_time);
  // Stops the run as its next console operation would begin, once `count` operations
  // (every drawing, key, sleep, tone and chance call; reading the time of day is
  // none) have been made from now on.
  void StopAfterOperations(std::int64_t count) { SetOperationAlarm(Operations() + count + 1); }

  // Lets virtual time pass, as if the show had been busy for that long.
  void Elapse(Subticks duration) { AdvanceTo(now_ + duration); }

  Subticks Now() const { return now_; }
  double NowSeconds() const { return static_cast<double>(now_) * kSubtickSeconds; }
  using Console::Operations;
  using Console::Polls;
  const std::vector<ToneRecord>& Tones() const { return tones_; }
  // When EndProgram cut a sounding tone short, the time it did; -1 otherwise.
  Subticks ToneStoppedAt() const { return tone_stopped_at_; }
  bool Ended() const { return ended_; }
  int QueuedKeys() const { return keys().size(); }
  using Console::random;
  using Console::screen;

  static constexpr Subticks Ticks(std::int64_t ticks) { return ticks * kSubticksPerTick; }

 protected:
  void LookAtClock() override;
  void PollEvent() override;
  std::int64_t PaceWork(std::int64_t shown) override;
  std::int64_t PaceClockNs() override;
  bool WaitForFrameOrKey(std::int64_t until_ns) override;
  char DoReadKey() override;
  void DoSleepSeconds(int seconds) override;
  void DoTone(int frequency, float ticks) override;
  std::int64_t CurrentTick() override;
  void WaitForTick(std::int64_t tick) override;
  [[noreturn]] void DoEndProgram() override;
  void OperationAlarm() override;

 private:
  struct Scripted {
    std::int64_t when;  // virtual time, or poll number
    KeyText key;
  };

  // Moves virtual time on to `time` (a wait's end) and delivers the keys due by then.
  void AdvanceTo(Subticks time);
  // Charges the operations made since the last charge to virtual time.
  void Settle();
  void TakeFrameIfDue();
  double VirtualNs() const { return static_cast<double>(now_) * kSubtickNs + busy_ns_; }
  void Deliver();
  void NextPollEvent();
  // The next key still to come by time, or nullptr.
  const Scripted* NextTimedKey() const;

  static constexpr double kSubtickNs = kSubtickSeconds * 1e9;

  Subticks now_ = 0;
  double busy_ns_ = 0.0;  // virtual time spent since now_, always under a subtick
  double operation_ns_ = kDefaultOperationNs;
  std::int64_t settled_operations_ = 0;
  FrameClock frames_;
  std::function<void(const Screen&, std::int64_t)> on_frame_;
  std::function<void()> on_work_;
  double pace_ = 0.0;  // units a second; 0 for none
  bool machine_pace_ = false;
  Timing timing_{kSubticksPerTick};
  Subticks tone_stopped_at_ = -1;
  std::int64_t max_polls_ = 50'000'000;
  Subticks max_time_ = Ticks(kTicksPerDay * 2);
  // Each kept in order of arrival; the keys before the index have been delivered.
  std::vector<Scripted> timed_;
  std::vector<Scripted> polled_;
  std::size_t next_timed_ = 0;
  std::size_t next_polled_ = 0;
  std::vector<ToneRecord> tones_;
  bool ended_ = false;
  std::function<void(int)> on_sleep_;
};

}  // namespace dnasaver
