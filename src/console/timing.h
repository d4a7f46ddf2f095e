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

}  // namespace dnasaver
