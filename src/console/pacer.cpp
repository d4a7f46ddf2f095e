#include "console/pacer.h"

#include <cmath>

namespace dnasaver {

void Pacer::SetPace(std::int64_t now_ns, std::int64_t units, double units_per_second) {
  fixed_ = true;
  origin_ns_ = now_ns;
  origin_units_ = units;
  units_per_ns_ = units_per_second > 0.0 ? units_per_second / 1e9 : 1e-9;
  next_frame_ns_ = now_ns + kFrameNs;
}

Pacer::Step Pacer::Decide(std::int64_t done, std::int64_t shown, bool keys_waiting) const {
  // A waiting key is taken by the unit that comes next, done for real.
  if (keys_waiting) return {Step::kRun, 0, 0};
  const auto target =
      origin_units_ + static_cast<std::int64_t>(std::floor(
                          units_per_ns_ * static_cast<double>(next_frame_ns_ - origin_ns_)));
  if (done >= target) return {Step::kWait, 0, next_frame_ns_};
  if (target - done > shown) return {Step::kJump, target - done - shown, 0};
  return {Step::kRun, 0, 0};
}

void Pacer::BeginStretch(std::int64_t now_ns, std::int64_t done) {
  in_stretch_ = true;
  stretch_ns_ = now_ns;
  stretch_units_ = done;
}

void Pacer::EndStretch(std::int64_t now_ns, std::int64_t done) {
  in_stretch_ = false;
  const std::int64_t units = done - stretch_units_;
  const std::int64_t elapsed = now_ns - stretch_ns_;
  if (units < kShortestStretch || elapsed <= 0) return;
  const double figure = static_cast<double>(units) / static_cast<double>(elapsed);
  while (!figures_.empty() && figures_.back().units_per_ns <= figure) figures_.pop_back();
  figures_.push_back({now_ns, figure});
  while (figures_.front().at_ns < now_ns - kMemoryNs) figures_.pop_front();
  const double fastest = figures_.front().units_per_ns;
  if (fastest == units_per_ns_) return;
  if (!Paced()) {
    next_frame_ns_ = now_ns + kFrameNs;
    origin_ns_ = now_ns;
  } else {
    // From the frame about to be shown, which shows `done`, on.
    origin_ns_ = next_frame_ns_;
  }
  origin_units_ = done;
  units_per_ns_ = fastest;
}

void Pacer::FrameShown(std::int64_t now_ns) {
  next_frame_ns_ += kFrameNs;
  // After a stop (a suspended process, a slow machine) the frames go on from now.
  if (next_frame_ns_ <= now_ns) next_frame_ns_ = now_ns + kFrameNs;
}

}  // namespace dnasaver
