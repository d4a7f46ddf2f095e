#include "console/devices.h"

#include <bit>
#include <cmath>

namespace dnasaver {

int SleepTicks(int seconds) { return static_cast<int>(std::lround(18.2 * seconds)); }

int ToneSubticks(float ticks) {
  const double rounded = std::nearbyint(22.0 * static_cast<double>(ticks));
  return static_cast<int>(std::floor(rounded * 1.5));
}

// The clock keeps hundredths of a second, worked out from the tick count.
float TimeOfDayAtTick(std::int64_t tick_of_day) {
  const std::int64_t hundredths = tick_of_day * 8640000 / kTicksPerDay;
  const double seconds =
      static_cast<double>(hundredths / 100) + static_cast<double>(hundredths % 100) / 100.0;
  return static_cast<float>(seconds);
}

std::int64_t TickOfDayAt(double seconds_since_midnight) {
  const auto tick = static_cast<std::int64_t>(seconds_since_midnight * kTicksPerDay / 86400.0);
  return ((tick % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
}

// The seed word is two 16-bit halves of the value's double-precision pattern
// folded together; it replaces the upper 16 bits of the state.
void Random::Seed(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto word = static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFFu);
  state_ = (word << 8) | (state_ & 0xFFu);
}

void Console::Look() {
  operations_ += look_length_;
  look_length_ = look_intervals_.Next();
  if (alarm_at_ > operations_ && alarm_at_ - operations_ < look_length_) {
    look_length_ = static_cast<int>(alarm_at_ - operations_);
  }
  look_countdown_ = look_length_;
  if (operations_ == alarm_at_) OperationAlarm();
  if (pacer_.Calibrating()) {
    const std::int64_t now = PaceClockNs();
    if (pacer_.CalibrationOver(now)) {
      pacer_.EndCalibration(now, work_done_);
      plain_work_ = false;
    }
  }
  LookAtClock();
}

void Console::SetOperationAlarm(std::int64_t at) {
  alarm_at_ = at;
  const std::int64_t left = at - Operations();
  if (left > 0 && left < look_countdown_) {
    // End the look interval under way just as that operation begins.
    const int shorter = look_countdown_ - static_cast<int>(left);
    look_length_ -= shorter;
    look_countdown_ -= shorter;
  }
}

// x -> a x + c, applied k times, is x -> A x + C: the step composed with itself
// by squaring, one bit of k at a time.
void Random::Jump(std::uint64_t draws) {
  std::uint32_t multiplier = 16598013u, increment = 12820163u;
  std::uint32_t total_multiplier = 1u, total_increment = 0u;
  for (; draws != 0; draws >>= 1) {
    if ((draws & 1u) != 0) {
      total_multiplier = (total_multiplier * multiplier) & 0xFFFFFFu;
      total_increment = (total_increment * multiplier + increment) & 0xFFFFFFu;
    }
    increment = ((multiplier + 1u) * increment) & 0xFFFFFFu;
    multiplier = (multiplier * multiplier) & 0xFFFFFFu;
  }
  state_ = (total_multiplier * state_ + total_increment) & 0xFFFFFFu;
}

// The multiplier is odd, so it has an inverse modulo 2^24.
void Random::Back() {
  constexpr std::uint32_t kInverse = [] {
    std::uint32_t inverse = 16598013u;  // right in the lowest 3 bits; each step doubles that
    for (int i = 0; i < 5; ++i) inverse *= 2u - 16598013u * inverse;
    return inverse & 0xFFFFFFu;
  }();
  state_ = (kInverse * (state_ - 12820163u)) & 0xFFFFFFu;
}

// The first unit starts measuring the machine's pace: until the measurement is
// done (see Look), units go by the plain way.
std::int64_t Console::PaceWork(std::int64_t shown) {
  if (!pacer_.Paced()) {
    pacer_.BeginCalibration(PaceClockNs(), work_done_);
    plain_work_ = true;
    ++work_done_;
    return 0;
  }
  for (;;) {
    const Pacer::Step step = pacer_.Next(work_done_, shown, !keys_.empty());
    if (step.kind == Pacer::Step::kWait) {
      if (WaitForFrameOrKey(step.until_ns)) pacer_.FrameShown(PaceClockNs());
      continue;
    }
    ++work_done_;
    return step.kind == Pacer::Step::kJump ? step.units : 0;
  }
}

float Console::TimeOfDay() {
  std::int64_t tick = CurrentTick();
  if (clock_read_last_ && tick <= last_clock_tick_) {
    WaitForTick(last_clock_tick_ + 1);
    tick = CurrentTick();
  }
  clock_read_last_ = true;
  last_clock_tick_ = tick;
  return TimeOfDayAtTick((start_tick_of_day_ + tick) % kTicksPerDay);
}

}  // namespace dnasaver
