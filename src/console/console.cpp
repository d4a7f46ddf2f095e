/*
 * Runs the console's periodic look at its clock, paces units of work against frames, and turns
 * repeated clock reads into waits for a tick.
 */
#include "console/console.h"

namespace dnasaver {

void Console::Look() {
  operations_ += look_length_;
  look_length_ = look_intervals_.Next();
  // With 100 operations done and the alarm at 130, an interval of 300 is cut to 30, so the next
  // look falls exactly on operation 130.
  if (alarm_at_ > operations_ && alarm_at_ - operations_ < look_length_) {
    look_length_ = static_cast<int>(alarm_at_ - operations_);
  }
  look_countdown_ = look_length_;
  if (operations_ == alarm_at_) OperationAlarm();
  LookAtClock();
}

void Console::SetOperationAlarm(std::int64_t at) {
  alarm_at_ = at;
  const std::int64_t left = at - Operations();
  if (left > 0 && left < look_countdown_) {
    // End the look interval under way just as that operation begins.
    const int shorter = look_countdown_ - static_cast<int>(left);
    // Length and countdown shrink equally, so Operations(), which adds their difference, stays the
    // same.
    look_length_ -= shorter;
    look_countdown_ -= shorter;
  }
}

std::int64_t Console::PaceWork(std::int64_t shown) {
  for (;;) {
    const Pacer::Step step =
        pacer_.Next(work_done_, shown, !keys_.empty(), [this] { return PaceClockNs(); },
                    [this] { return WorkClockNs(); });
    if (step.kind == Pacer::Step::kWait) {
      if (WaitForFrameOrKey(step.until_ns)) pacer_.FrameShown(PaceClockNs());
      continue;
    }
    ++work_done_;
    if (step.kind == Pacer::Step::kJump) return step.units;
    // The caller does one unit now; FrameWaitAndUnseenWork counts off the rest without coming back
    // here.
    if (!every_unit_) run_left_ = step.units - 1;
    return 0;
  }
}

float Console::TimeOfDay() {
  std::int64_t tick = CurrentTick();
  // Any operation in between clears clock_read_last_, so only back-to-back reads wait.
  if (clock_read_last_ && tick <= last_clock_tick_) {
    WaitForTick(last_clock_tick_ + 1);
    tick = CurrentTick();
  }
  clock_read_last_ = true;
  last_clock_tick_ = tick;
  return TimeOfDayAtTick((start_tick_of_day_ + tick) % kTicksPerDay);
}

}  // namespace dnasaver
