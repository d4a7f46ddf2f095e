// The timing rules every console keeps, whatever its clock: when a sleep ends,
// which key cuts it short, and how tones follow one another. Times are counted
// in the console's own clock units from the moment it started.
#pragma once

#include <cstdint>

namespace dnasaver {

class Timing {
 public:
  // `tick_length`: clock units per clock tick of 1/18.2 second.
  explicit Timing(double tick_length) : tick_length_(tick_length) {}

  // The tick under way at `time`, and the time at which a tick begins.
  std::int64_t TickAt(std::int64_t time) const;
  std::int64_t TickStart(std::int64_t tick) const;

  // SleepSeconds(seconds) called at `now` ends on the k-th tick after the call...
  std::int64_t SleepEnd(std::int64_t now, int seconds) const;
  // ...or at the first key pressed after the call; keys pressed before it wait.
  static bool KeyEndsSleep(std::int64_t pressed_at, std::int64_t sleep_called_at) {
    return pressed_at > sleep_called_at;
  }

  // Tone(frequency, ticks) called at `now`: the tone starts once the one still
  // sounding has ended, without a gap, or at once after silence. The caller
  // waits until `start`, and goes on while the tone sounds.
  struct Tone {
    std::int64_t start;
    std::int64_t length;
  };
  Tone NextTone(std::int64_t now, float ticks);
  bool Sounding(std::int64_t now) const { return now < tone_end_; }
  // Silence from `now` on (the program ends).
  void StopTone(std::int64_t now) {
    if (tone_end_ > now) tone_end_ = now;
  }

 private:
  double tick_length_;
  std::int64_t tone_end_ = 0;
};

// What ends a real console's wait before its deadline: nothing (a tick, a tone's
// turn), a key pressed after the wait began (a sleep), or any key in the queue
// (ReadKey, a paced show's wait for its frame).
class WaitWake {
 public:
  enum class On { kNothing, kNewKey, kAnyQueuedKey };

  // A wait begins at `now`, once the input that had arrived has been read: a key
  // read before this moment is not new to it, whatever happened in earlier waits.
  void Begin(On on, std::int64_t now) {
    on_ = on;
    began_ = now;
    new_key_ = false;
  }
  // A key was read at `read_at`, during a wait or between waits.
  void KeyArrived(std::int64_t read_at) {
    if (on_ == On::kNewKey && Timing::KeyEndsSleep(read_at, began_)) new_key_ = true;
  }
  bool Over(std::int64_t now, std::int64_t deadline, bool keys_queued) const {
    if (now >= deadline) return true;
    switch (on_) {
      case On::kNothing: return false;
      case On::kNewKey: return new_key_;
      case On::kAnyQueuedKey: return keys_queued;
    }
    return false;
  }
  void End() { on_ = On::kNothing; }

 private:
  On on_ = On::kNothing;
  std::int64_t began_ = 0;
  bool new_key_ = false;
};

}  // namespace dnasaver
