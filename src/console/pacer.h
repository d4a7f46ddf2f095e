// How a flat-out show keeps to the display's pace. The show's work comes in units
// (a round of the letter stream, a placement of a name). The flat-out run would
// have done a unit count that grows with the wall clock at the machine's pace;
// each frame must show the screen at the count that the pace gives for its time.
// Only the last `shown` units before that count change what the frame shows, so
// the units before them can be jumped over, and the show sleeps once it is there.
#pragma once

#include <cstdint>

#include "console/frame_clock.h"

namespace dnasaver {

class Pacer {
 public:
  // The pace is measured over the first stretch of flat-out work.
  static constexpr std::int64_t kCalibrationNs = 300'000'000;

  bool Paced() const { return units_per_ns_ > 0.0; }
  double UnitsPerSecond() const { return units_per_ns_ * 1e9; }

  // Measuring: from the first unit, then over at least kCalibrationNs.
  void BeginCalibration(std::int64_t now_ns, std::int64_t units);
  bool Calibrating() const { return calibrating_; }
  bool CalibrationOver(std::int64_t now_ns) const {
    return calibrating_ && now_ns - origin_ns_ >= kCalibrationNs;
  }
  void EndCalibration(std::int64_t now_ns, std::int64_t units);
  // Keeps a given pace from `units` at `now_ns` on.
  void SetPace(std::int64_t now_ns, std::int64_t units, double units_per_second);

  struct Step {
    enum Kind { kRun, kJump, kWait } kind;
    std::int64_t units;     // kJump: how many units no frame shows
    std::int64_t until_ns;  // kWait: the next frame's time
  };
  // What to do before the next unit, with `done` units done so far.
  Step Next(std::int64_t done, std::int64_t shown, bool keys_waiting) const;
  // The frame due at the last kWait's time has been shown.
  void FrameShown(std::int64_t now_ns);

 private:
  bool calibrating_ = false;
  std::int64_t origin_ns_ = 0;
  std::int64_t origin_units_ = 0;
  double units_per_ns_ = 0.0;
  std::int64_t next_frame_ns_ = 0;
};

}  // namespace dnasaver
