#include "console/pacer.h"

#include <cmath>

namespace dnasaver {

void Pacer::BeginCalibration(std::int64_t now_ns, std::int64_t units) {
  calibrating_ = true;
  origin_ns_ = now_ns;
  origin_units_ = units;
}

void Pacer::EndCalibration(std::int64_t now_ns, std::int64_t units) {
  calibrating_ = false;
  const double elapsed = static_cast<double>(now_ns - origin_ns_);
  SetPace(now_ns, units, static_cast<double>(units - origin_units_) / elapsed * 1e9);
}

void Pacer::SetPace(std::int64_t now_ns, std::int64_t units, double units_per_second) {
  origin_ns_ = now_ns;
  origin_units_ = units;
  units_per_ns_ = units_per_second > 0.0 ? units_per_second / 1e9 : 1e-9;
  next_frame_ns_ = now_ns + kFrameNs;
}

Pacer::Step Pacer::Next(std::int64_t done, std::int64_t shown, bool keys_waiting) const {
  // A waiting key is taken by the unit that comes next, done for real.
  if (keys_waiting) return {Step::kRun, 0, 0};
  const auto target =
      origin_units_ + static_cast<std::int64_t>(std::floor(
                          units_per_ns_ * static_cast<double>(next_frame_ns_ - origin_ns_)));
  if (done >= target) return {Step::kWait, 0, next_frame_ns_};
  if (target - done > shown) return {Step::kJump, target - done - shown, 0};
  return {Step::kRun, 0, 0};
}

void Pacer::FrameShown(std::int64_t now_ns) {
  next_frame_ns_ += kFrameNs;
  // After a stop (a suspended process, a slow machine) the frames go on from now.
  if (next_frame_ns_ <= now_ns) next_frame_ns_ = now_ns + kFrameNs;
}

}  // namespace dnasaver
