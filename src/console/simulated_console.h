// A console for tests: a virtual clock that moves only while the show waits, keys
// scripted to arrive at chosen virtual times or polls, tones recorded instead of
// played, and the screen model open to inspection. Whole runs take microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "console/devices.h"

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

  // Stops a run that goes on for longer than this: polls, or virtual time.
  void SetLimits(std::int64_t max_polls, Subticks max_time);
  // Stops the run as its next console operation would begin, once `count` operations
  // (every drawing, key, clock, tone and chance call) have been made from now on.
  void StopAfterOperations(std::int64_t count) { operations_left_ = count + 1; }

  // Lets virtual time pass, as if the show had been busy for that long.
  void Elapse(Subticks duration) { AdvanceTo(now_ + duration); }

  Subticks Now() const { return now_; }
  double NowSeconds() const { return static_cast<double>(now_) * kSubtickSeconds; }
  std::int64_t Polls() const { return polls_; }
  const std::vector<ToneRecord>& Tones() const { return tones_; }
  // When EndProgram cut a sounding tone short, the time it did; -1 otherwise.
  Subticks ToneStoppedAt() const { return tone_stopped_at_; }
  bool Ended() const { return ended_; }
  int QueuedKeys() const { return keys_.size(); }
  using Console::screen;
  Random& random() { return random_; }

  static constexpr Subticks Ticks(std::int64_t ticks) { return ticks * kSubticksPerTick; }

 protected:
  void Service() override;
  char DoReadKey() override;
  void DoSleepSeconds(int seconds) override;
  void DoTone(int frequency, float ticks) override;
  std::int64_t CurrentTick() override { return now_ / kSubticksPerTick; }
  void WaitForTick(std::int64_t tick) override;
  [[noreturn]] void DoEndProgram() override;
  void OperationsSpent() override;

 private:
  struct Scripted {
    std::int64_t when;  // virtual time, or poll number
    KeyText key;
  };

  void AdvanceTo(Subticks time);
  void Deliver();
  // The next key still to come by time, or nullptr.
  const Scripted* NextTimedKey() const;

  Subticks now_ = 0;
  Subticks tone_end_ = 0;
  Subticks tone_stopped_at_ = -1;
  std::int64_t polls_ = 0;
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
