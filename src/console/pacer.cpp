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

std::int64_t Pacer::Target() const {
  return origin_units_ + static_cast<std::int64_t>(std::floor(
                             units_per_ns_ * static_cast<double>(next_frame_ns_ - origin_ns_)));
}

Pacer::Step Pacer::Decide(std::int64_t done, bool keys_waiting, std::int64_t reserve) const {
  // A waiting key is taken by the unit that comes next, done for real.
  if (keys_waiting) return {Step::kRun, 1, 0};
  const std::int64_t target = Target();
  if (done >= target) return {Step::kWait, 0, next_frame_ns_};
  if (target - done > reserve) return {Step::kJump, target - done - reserve, 0};
  return {Step::kRun, target - done, 0};
}

void Pacer::PlanRun(std::int64_t done, std::int64_t end, std::int64_t shown, bool warm) {
  in_run_ = true;
  run_warm_ = warm;
  run_start_ = done;
  run_end_ = end;
  marks_.fill(kNoMark);
  read_.fill(false);
  const std::int64_t length = end - done;
  if (length <= 0) return;
  // The cold stretch from a quarter of the way in: the first units after a sleep
  // or a jump run on a core colder still. A warm run's cold stretch is as long as
  // another frame's, to be measured against theirs.
  const std::int64_t cold = std::min(shown, length);
  marks_[0] = done + cold / 4;
  marks_[1] = warm ? done + cold : end;
  if (warm && length / 4 >= kShortestStretch) {
    marks_[2] = end - length / 2;
    marks_[4] = end - length / 4;
    marks_[3] = end;
  }
}

std::int64_t Pacer::NextMark(std::int64_t done) const {
  std::int64_t next = kNoMark;
  for (const std::int64_t mark : marks_) {
    if (mark >= done && mark < next) next = mark;
  }
  return next;
}

void Pacer::SetMarks(std::int64_t done, std::int64_t now_ns, std::int64_t work_ns) {
  for (int i = 0; i < kMarks; ++i) {
    if (marks_[i] != done) continue;
    read_ns_[i] = now_ns;
    read_work_ns_[i] = work_ns;
    read_[i] = true;
  }
}

namespace {
double PerNs(std::int64_t units, std::int64_t ns) {
  if (units < Pacer::kShortestStretch || ns <= 0) return 0.0;
  return static_cast<double>(units) / static_cast<double>(ns);
}
}  // namespace

double Pacer::Between(int from, int to) const {
  const std::int64_t wall = read_ns_[to] - read_ns_[from];
  const std::int64_t ran = read_work_ns_[to] - read_work_ns_[from];
  if (wall - ran > wall / 8) return -1.0;
  return PerNs(marks_[to] - marks_[from], wall);
}

double Pacer::ColdFigure() const {
  if (!read_[0] || !read_[1]) return 0.0;
  return PerNs(marks_[1] - marks_[0], read_ns_[1] - read_ns_[0]);
}

double Pacer::WarmFigure() const {
  if (!read_[2] || !read_[4] || !read_[3]) return 0.0;
  return std::max({Between(2, 4), Between(4, 3), 0.0});
}

bool Pacer::WarmCut() const {
  return read_[2] && read_[4] && read_[3] && Between(2, 4) < 0.0 && Between(4, 3) < 0.0;
}

void Pacer::EndRun(std::int64_t now_ns, std::int64_t done) {
  in_run_ = false;
  const double cold = ColdFigure();
  double warm = WarmFigure();
  if (run_warm_) again_soon_ = WarmCut();
  // Where a frame has too few units for a warm run's half, the machine is slow
  // enough for the cold stretch to say what it does.
  if (run_warm_ && warm == 0.0 && !again_soon_) warm = cold;

  if (cold > 0.0 && (run_warm_ || now_ns - warm_ns_ >= kAfterWarmNs)) {
    if (first_cold_ns_ < 0) first_cold_ns_ = now_ns;
    while (!cold_.empty() && cold_.back().value <= cold) cold_.pop_back();
    cold_.push_back({now_ns, cold});
  }
  while (!cold_.empty() && cold_.front().at_ns < now_ns - kMemoryNs) cold_.pop_front();
  const double cold_now = cold_.empty() ? 0.0 : cold_.front().value;
  if (cold_at_warm_ == 0.0 && first_cold_ns_ >= 0 && now_ns - first_cold_ns_ >= kFirstColdNs) {
    cold_at_warm_ = cold_now;
  }

  // A run cut into all through says nothing, and the next comes a second from now.
  if (run_warm_ && again_soon_) warm_ns_ = now_ns;
  if (warm > 0.0) {
    // A run much slower than the pace, on a machine that the cold figure does not
    // say got slower, was cut into.
    const bool slower = Moved(cold_now) && cold_now < cold_at_warm_;
    if (slower || warm >= warm_ * (1.0 - kMoved)) warm_ = warm;
    warm_ns_ = now_ns;
    if (cold_at_warm_ > 0.0 && cold_now > 0.0) cold_at_warm_ = cold_now;
  }
  if (warm_ == 0.0) return;
  if (!Moved(cold_now)) {
    Keep(now_ns, done, warm_);
  } else if (next_frame_ns_ + kFrameNs - warm_ns_ < kWarmSoonestNs) {
    // A machine that changed is followed at once, by the cold figure; where the
    // next frame has a warm run to say where it stands, the pace waits for that.
    Keep(now_ns, done, warm_ * cold_now / cold_at_warm_);
  }
}

bool Pacer::Moved(double cold) const {
  if (cold_at_warm_ <= 0.0 || cold <= 0.0) return false;
  const double moved = cold / cold_at_warm_;
  return moved > 1.0 + kMoved || moved < 1.0 - kMoved;
}

bool Pacer::WarmDue() const {
  if (cold_at_warm_ == 0.0) return false;
  const std::int64_t since = next_frame_ns_ - warm_ns_;
  if (since >= kWarmEveryNs) return true;
  if (since < kWarmSoonestNs) return false;
  return again_soon_ || (!cold_.empty() && Moved(cold_.front().value));
}

void Pacer::Keep(std::int64_t now_ns, std::int64_t done, double units_per_ns) {
  if (units_per_ns == units_per_ns_) return;
  if (!Paced()) {
    next_frame_ns_ = now_ns + kFrameNs;
    origin_ns_ = now_ns;
  } else {
    // From the frame about to be shown, which shows `done`, on.
    origin_ns_ = next_frame_ns_;
  }
  origin_units_ = done;
  units_per_ns_ = units_per_ns;
}

void Pacer::StartingRunEnded(std::int64_t now_ns, std::int64_t done, std::int64_t shown) {
  in_run_ = false;
  if (starting_phase_ == 1) {
    const double rough = ColdFigure();
    // A clock that did not move: the stretch again.
    if (rough <= 0.0) {
      PlanRun(done, done + std::max(shown, 2 * kShortestStretch), shown, false);
      return;
    }
    starting_phase_ = 2;
    const auto length =
        std::max({shown, 8 * kShortestStretch,
                  static_cast<std::int64_t>(rough * static_cast<double>(kStartRunNs))});
    PlanRun(done, done + length, shown, true);
    return;
  }
  // The start's run comes straight after the opening's work, on a core already up
  // to speed: the faster of its last two quarters, as for every warm run. Cut into
  // through both, it is timed on the time the show ran for, which leaves out more
  // than the flat-out loop can, and a warm run comes a second later.
  double warm = WarmFigure();
  again_soon_ = WarmCut();
  if (again_soon_) {
    warm = std::max(PerNs(marks_[4] - marks_[2], read_work_ns_[4] - read_work_ns_[2]),
                    PerNs(marks_[3] - marks_[4], read_work_ns_[3] - read_work_ns_[4]));
  }
  if (warm <= 0.0) {
    PlanRun(done, done + (run_end_ - run_start_), shown, true);
    return;
  }
  warm_ns_ = now_ns;
  warm_ = warm;
  Keep(now_ns, done, warm);
}

void Pacer::FrameShown(std::int64_t now_ns) {
  frame_planned_ = false;
  next_frame_ns_ += kFrameNs;
  // After a stop (a suspended process, a slow machine) the frames go on from now.
  if (next_frame_ns_ <= now_ns) next_frame_ns_ = now_ns + kFrameNs;
}

}  // namespace dnasaver
