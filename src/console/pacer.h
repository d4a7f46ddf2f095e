// How a flat-out show keeps to the display's pace. The show's work comes in units
// (a round of the letter stream, a placement of a name). The flat-out run would
// have done a unit count that grows with the wall clock at the machine's pace;
// each frame must show the screen at the count that the pace gives for its time.
// Only the last `shown` units before that count change what the frame shows, so
// the units before them can be jumped over, and the show sleeps once it is there.
//
// The machine's pace is read off those last units: before every frame the show
// runs them for real, one after another, and the time they took is a measure of
// the machine at that moment. A stretch of work is only ever slowed down (by other
// programs, a slow core), never sped up, so the pace kept is the fastest stretch of
// the last two seconds: it comes back at once when a load goes away, and follows a
// machine that really got slower two seconds later. The first units after a sleep
// or a jump run on a cold core (the first fifty rounds of mode A at less than half
// its pace, see bench/pace_figures), so a stretch is timed from a quarter of the
// way in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>

#include "console/frame_clock.h"

namespace dnasaver {

class Pacer {
 public:
  // How long a stretch's figure counts towards the pace.
  static constexpr std::int64_t kMemoryNs = 2'000'000'000;
  // A stretch shorter than this says too little about the machine.
  static constexpr std::int64_t kShortestStretch = 64;

  bool Paced() const { return units_per_ns_ > 0.0; }
  double UnitsPerSecond() const { return units_per_ns_ * 1e9; }

  // Keeps this pace from `units` at `now_ns` on, whatever the work measures.
  void SetPace(std::int64_t now_ns, std::int64_t units, double units_per_second);

  struct Step {
    enum Kind { kRun, kJump, kWait } kind;
    std::int64_t units;     // kJump: how many units no frame shows
    std::int64_t until_ns;  // kWait: the next frame's time
  };
  // What to do before the next unit, with `done` units done so far; `now_ns()` is
  // read only when it is needed, to time the units run for real.
  template <class Clock>
  Step Next(std::int64_t done, std::int64_t shown, bool keys_waiting, Clock&& now_ns);
  // The frame due at the last kWait's time has been shown.
  void FrameShown(std::int64_t now_ns);

 private:
  struct Figure {
    std::int64_t at_ns;
    double units_per_ns;
  };

  Step Decide(std::int64_t done, std::int64_t shown, bool keys_waiting) const;
  void BeginStretch(std::int64_t now_ns, std::int64_t done);
  // The stretch under way ends at `done` units, `now_ns`: its figure joins the
  // last two seconds', and the pace follows the fastest of them from the frame
  // the show is about to wait for.
  void EndStretch(std::int64_t now_ns, std::int64_t done);

  bool fixed_ = false;  // SetPace: no measuring
  std::int64_t origin_ns_ = 0;
  std::int64_t origin_units_ = 0;
  double units_per_ns_ = 0.0;
  std::int64_t next_frame_ns_ = 0;

  bool started_ = false;
  bool in_stretch_ = false;
  std::int64_t warm_from_ = 0;  // the units done once the core has warmed up
  std::int64_t stretch_ns_ = 0;
  std::int64_t stretch_units_ = 0;
  // The figures of the last kMemoryNs that no later one beats, fastest first.
  std::deque<Figure> figures_;
};

template <class Clock>
Pacer::Step Pacer::Next(std::int64_t done, std::int64_t shown, bool keys_waiting,
                        Clock&& now_ns) {
  if (fixed_) return Decide(done, shown, keys_waiting);
  const std::int64_t warm_up = shown / 4;
  if (!Paced()) {
    // The units the first frame needs done anyway give the first figure.
    if (!in_stretch_) {
      if (!started_) {
        started_ = true;
        warm_from_ = done + warm_up;
      }
      if (done >= warm_from_) BeginStretch(now_ns(), done);
    } else if (done - stretch_units_ >= std::max(shown - warm_up, kShortestStretch)) {
      EndStretch(now_ns(), done);
      if (!Paced()) BeginStretch(now_ns(), done);
    }
    return {Step::kRun, 0, 0};
  }
  const Step step = Decide(done, shown, keys_waiting);
  switch (step.kind) {
    case Step::kRun:
      if (!in_stretch_ && done >= warm_from_) BeginStretch(now_ns(), done);
      break;
    case Step::kJump:
      // The jump is no unit's work.
      in_stretch_ = false;
      warm_from_ = done + 1 + warm_up;
      break;
    case Step::kWait:
      if (in_stretch_) EndStretch(now_ns(), done);
      warm_from_ = done + warm_up;
      break;
  }
  return step;
}

}  // namespace dnasaver
