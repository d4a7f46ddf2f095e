// How a flat-out show keeps to the display's pace. The show's work comes in units
// (a round of the letter stream, a placement of a name). The flat-out run would
// have done a unit count that grows with the wall clock at the machine's pace;
// each frame must show the screen at the count that the pace gives for its time.
// Only the last `shown` units before that count change what the frame shows, so
// the units before them can be jumped over, and the show sleeps once it is there.
//
// The machine's pace is read off the units run for real, two ways:
// - Warm: now and then a frame runs a millisecond of its units for real instead of
//   jumping over them. A core just woken from the frame's sleep runs slower than
//   the flat-out loop for about that long (cold caches, a clock that takes its time
//   to come up); the run's second half is the machine at its flat-out pace.
//   That is the pace kept. A run comes at the start, then every twenty seconds,
//   and sooner when the cold figure below says the machine changed.
//   A run is only ever slowed down (by other programs, an interrupt), never sped
//   up: one that comes out kMoved slower than the pace, on a machine that the
//   cold figure does not say got slower, was cut into, and the pace stands.
//   Where the console's work clock is the time the show has run on a CPU, a
//   quarter in which the show lost the core for more than an eighth of it (to two
//   busy programs at the start, say) is known to be cut into and counts for
//   nothing; a run with both quarters cut comes again a second later. (The
//   figures themselves stay on the frames' clock: on a virtual machine the CPU
//   time leaves out what the host takes, which the flat-out loop does not escape.)
// - Cold: before every frame the show runs its last units one after another, and
//   the time they took follows the machine from frame to frame, at no cost. The
//   cold figure kept is the fastest stretch of the last two seconds: it comes back
//   at once when a load goes away, and follows a machine that really got slower
//   two seconds later. It is short of the flat-out pace by a share that depends on
//   the machine, and it wanders by several hundredths; when it has moved by more
//   than kMoved since the last warm run, the machine changed, and the pace moves
//   with it at once, until the next warm run says where it stands.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

#include "console/frame_clock.h"

namespace dnasaver {

class Pacer {
 public:
  // How long a cold stretch's figure counts towards the cold figure.
  static constexpr std::int64_t kMemoryNs = 2'000'000'000;
  // A stretch or a warm run's half shorter than this says too little about the machine.
  static constexpr std::int64_t kShortestStretch = 64;
  // A warm run's length: its last two quarters are timed, and the faster counts
  // (the first may still be coming up to speed, or have been cut into). The
  // start's is longer, and timed the same way: the pace it sets stands for twenty
  // seconds, and an interrupt in one quarter must not make it slow.
  static constexpr std::int64_t kWarmRunNs = 1'000'000;
  static constexpr std::int64_t kStartRunNs = 4'000'000;
  // Warm runs come at least this often; and, once the cold figure has moved by
  // more than kMoved since the last, after kWarmSoonestNs.
  static constexpr std::int64_t kWarmEveryNs = 20'000'000'000;
  static constexpr std::int64_t kWarmSoonestNs = 1'000'000'000;
  static constexpr double kMoved = 0.25;
  // The cold figure that the start's warm run is set against: once the cold
  // stretches have come in for this long.
  static constexpr std::int64_t kFirstColdNs = 250'000'000;
  // After a warm run (or the start's) the core stays quicker for a while: the cold
  // stretches of that long after it are left out.
  static constexpr std::int64_t kAfterWarmNs = 250'000'000;

  bool Paced() const { return units_per_ns_ > 0.0; }
  double UnitsPerSecond() const { return units_per_ns_ * 1e9; }

  // Keeps this pace from `units` at `now_ns` on, whatever the work measures.
  void SetPace(std::int64_t now_ns, std::int64_t units, double units_per_second);

  struct Step {
    enum Kind { kRun, kJump, kWait } kind;
    // kJump: how many units no frame shows; kRun: how many to run for real, one
    // after another, before asking again (asking sooner does no harm)
    std::int64_t units;
    std::int64_t until_ns;  // kWait: the next frame's time
  };
  // What to do before the next unit, with `done` units done so far. The clocks are
  // read only when they are needed, to time the units run for real: `now_ns()`, the
  // frames' clock, and `work_ns()`, which says how long of that the show ran for.
  template <class Clock, class WorkClock>
  Step Next(std::int64_t done, std::int64_t shown, bool keys_waiting, Clock&& now_ns,
            WorkClock&& work_ns);
  // The frame due at the last kWait's time has been shown.
  void FrameShown(std::int64_t now_ns);

 private:
  struct Figure {
    std::int64_t at_ns;
    double value;
  };
  // A run of units for real: the units at which the clock is read, and the reads.
  // Marks 0 and 1 bound the cold stretch; 2, 4 and 3 a warm run's last two quarters.
  static constexpr int kMarks = 5;
  static constexpr std::int64_t kNoMark = INT64_MAX;

  std::int64_t Target() const;
  Step Decide(std::int64_t done, bool keys_waiting, std::int64_t reserve) const;
  // A run for real from `done` to `end`; `warm` times its second half too.
  void PlanRun(std::int64_t done, std::int64_t end, std::int64_t shown, bool warm);
  std::int64_t NextMark(std::int64_t done) const;
  // Reads the clocks if `done` is a mark: the work clock only in a warm run, whose
  // quarters it tells cut into or not (a cold stretch cut into is slower than the
  // fastest of the last two seconds, and counts for nothing anyway).
  template <class Clock, class WorkClock>
  void Mark(std::int64_t done, Clock&& now_ns, WorkClock&& work_ns) {
    if (NextMark(done) == done) SetMarks(done, now_ns(), run_warm_ ? work_ns() : 0);
  }
  void SetMarks(std::int64_t done, std::int64_t now_ns, std::int64_t work_ns);
  // The units to run for real from `done` before the clock is next read.
  std::int64_t RunLength(std::int64_t done) const {
    return std::max<std::int64_t>(1, std::min(NextMark(done), run_end_) - done);
  }
  // Units a nanosecond of the run's cold stretch and of its warm half's faster
  // quarter not cut into; 0 where the run gave none.
  double ColdFigure() const;
  double WarmFigure() const;
  // Units a nanosecond from mark `from` to mark `to`; -1 where that was cut into.
  double Between(int from, int to) const;
  // Whether both of a warm run's timed quarters were cut into.
  bool WarmCut() const;
  // The run ends at `done`, `now_ns`: its figures join the memories, and the pace
  // follows them from the frame the show is about to wait for.
  void EndRun(std::int64_t now_ns, std::int64_t done);
  // Whether the coming frame's run is to be a warm one.
  bool WarmDue() const;
  // The pace is `units_per_ns` from the frame about to be shown, which shows `done`.
  void Keep(std::int64_t now_ns, std::int64_t done, double units_per_ns);
  // Before the first pace: a stretch of `shown` units for a rough figure, then a
  // warm run as long as that figure says.
  template <class Clock, class WorkClock>
  Step Starting(std::int64_t done, std::int64_t shown, Clock&& now_ns, WorkClock&& work_ns);
  void StartingRunEnded(std::int64_t now_ns, std::int64_t done, std::int64_t shown);

  bool fixed_ = false;  // SetPace: no measuring
  std::int64_t origin_ns_ = 0;
  std::int64_t origin_units_ = 0;
  double units_per_ns_ = 0.0;
  std::int64_t next_frame_ns_ = 0;

  // The coming frame's run for real.
  bool frame_planned_ = false;
  std::int64_t reserve_ = 0;  // the units before the frame's count left to run
  bool warm_pending_ = false;
  bool in_run_ = false;
  std::int64_t run_start_ = 0;
  std::int64_t run_end_ = 0;
  bool run_warm_ = false;
  std::array<std::int64_t, kMarks> marks_{};
  std::array<std::int64_t, kMarks> read_ns_{};
  std::array<std::int64_t, kMarks> read_work_ns_{};
  std::array<bool, kMarks> read_{};
  bool again_soon_ = false;  // the last warm run was cut into

  int starting_phase_ = 0;  // 0: not begun, 1: the rough stretch, 2: the warm run

  // The cold figures of the last kMemoryNs that no later one beats, fastest first.
  std::deque<Figure> cold_;
  std::int64_t first_cold_ns_ = -1;
  // The cold figure at the last warm run (0 before the first is set against it);
  // the warm figure kept, the last run's time and how many there have been.
  double cold_at_warm_ = 0.0;
  double warm_ = 0.0;
  std::int64_t warm_ns_ = 0;
  // Whether the cold figure `cold` has moved since the last warm run.
  bool Moved(double cold) const;
};

template <class Clock, class WorkClock>
Pacer::Step Pacer::Starting(std::int64_t done, std::int64_t shown, Clock&& now_ns,
                            WorkClock&& work_ns) {
  if (starting_phase_ == 0) {
    starting_phase_ = 1;
    PlanRun(done, done + std::max(shown, 2 * kShortestStretch), shown, false);
  }
  Mark(done, now_ns, work_ns);
  if (done >= run_end_) {
    StartingRunEnded(now_ns(), done, shown);
    if (Paced()) return Decide(done, false, shown);
  }
  return {Step::kRun, RunLength(done), 0};
}

template <class Clock, class WorkClock>
Pacer::Step Pacer::Next(std::int64_t done, std::int64_t shown, bool keys_waiting, Clock&& now_ns,
                        WorkClock&& work_ns) {
  if (fixed_) return Decide(done, keys_waiting, shown);
  if (!Paced()) return Starting(done, shown, now_ns, work_ns);
  if (!frame_planned_) {
    frame_planned_ = true;
    warm_pending_ = WarmDue();
    const auto warm_units =
        static_cast<std::int64_t>(units_per_ns_ * static_cast<double>(kWarmRunNs));
    reserve_ = warm_pending_ ? std::max({shown, warm_units, 8 * kShortestStretch}) : shown;
  }
  Step step = Decide(done, keys_waiting, reserve_);
  switch (step.kind) {
    case Step::kRun:
      if (!in_run_) {
        PlanRun(done, Target(), shown, warm_pending_);
        warm_pending_ = false;
      }
      Mark(done, now_ns, work_ns);
      if (!keys_waiting) step.units = RunLength(done);
      break;
    case Step::kJump:
      // The jump is no unit's work: the run begins after it.
      in_run_ = false;
      break;
    case Step::kWait:
      if (in_run_) {
        const std::int64_t now = now_ns();
        SetMarks(done, now, run_warm_ ? work_ns() : 0);
        EndRun(now, done);
      }
      break;
  }
  return step;
}

}  // namespace dnasaver
