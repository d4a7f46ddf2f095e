#include "console/simulated_console.h"

#include <algorithm>
#include <string>

namespace dnasaver {

SimulatedConsole::SimulatedConsole(double time_of_day_at_start) {
  SetStartTickOfDay(TickOfDayAt(time_of_day_at_start));
}

namespace {
// Inserts after every key due at the same moment, so keys keep the order they were scripted in.
template <class List, class Item>
void InsertInOrder(List& list, std::size_t first, Item item) {
  auto it = std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(), item,
                             [](const Item& a, const Item& b) { return a.when < b.when; });
  list.insert(it, item);
}
}  // namespace

void SimulatedConsole::PressAt(Subticks at, KeyText key) {
  InsertInOrder(timed_, next_timed_, Scripted{at, key});
}

void SimulatedConsole::PressAtSeconds(double seconds, KeyText key) {
  PressAt(static_cast<Subticks>(seconds / kSubtickSeconds + 0.5), key);
}

void SimulatedConsole::PressAtPoll(std::int64_t poll, KeyText key) {
  InsertInOrder(polled_, next_polled_, Scripted{poll, key});
}

void SimulatedConsole::SetLimits(std::int64_t max_polls, Subticks max_time) {
  max_polls_ = max_polls;
  max_time_ = max_time;
}

// Moves the scripted keys that are due into the queue.
void SimulatedConsole::Deliver() {
  while (next_timed_ < timed_.size() && timed_[next_timed_].when <= now_) {
    keys_.Push(timed_[next_timed_++].key);
  }
  while (next_polled_ < polled_.size() && polled_[next_polled_].when <= polls_) {
    keys_.Push(polled_[next_polled_++].key);
  }
}

const SimulatedConsole::Scripted* SimulatedConsole::NextTimedKey() const {
  return next_timed_ < timed_.size() ? &timed_[next_timed_] : nullptr;
}

void SimulatedConsole::AdvanceTo(Subticks time) {
  if (time > max_time_) {
    throw SimulationLimit("virtual time ran past the test's limit");
  }
  now_ = std::max(now_, time);
}

void SimulatedConsole::Service() {
  service_countdown_ = 1;  // every poll counts here
  if (++polls_ > max_polls_)
    throw SimulationLimit("the show polled more often than the test allows");
  Deliver();
}

char SimulatedConsole::DoReadKey() {
  Deliver();
  while (keys_.empty()) {
    const Scripted* next = NextTimedKey();
    if (next == nullptr) throw SimulationLimit("ReadKey waits for a key that is never pressed");
    AdvanceTo(next->when);
    Deliver();
  }
  return static_cast<char>(keys_.Take()[0]);
}

void SimulatedConsole::DoSleepSeconds(int seconds) {
  if (on_sleep_) on_sleep_(seconds);
  Deliver();  // keys already pressed do not cut the sleep short
  const Subticks end = (now_ / kSubticksPerTick + SleepTicks(seconds)) * kSubticksPerTick;
  const Scripted* next = NextTimedKey();
  if (next != nullptr && next->when < end) {
    AdvanceTo(next->when);
    Deliver();
  } else {
    AdvanceTo(end);
  }
}

void SimulatedConsole::DoTone(int frequency, float ticks) {
  if (tone_end_ > now_) AdvanceTo(tone_end_);
  const Subticks length = ToneSubticks(ticks);
  tones_.push_back({now_, frequency, length});
  tone_end_ = now_ + length;
}

void SimulatedConsole::WaitForTick(std::int64_t tick) { AdvanceTo(tick * kSubticksPerTick); }

void SimulatedConsole::DoEndProgram() {
  if (tone_end_ > now_) tone_stopped_at_ = now_;
  tone_end_ = now_;
  ended_ = true;
  throw ProgramEnd{0};
}

void SimulatedConsole::OperationsSpent() {
  throw SimulationLimit("the show made as many console operations as the test allows");
}

}  // namespace dnasaver
