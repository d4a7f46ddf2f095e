/*
 * Runs the show on virtual time, with keys scripted by time or by poll number. Settle turns the
 * console operations counted since its last call into time, and AdvanceTo moves the clock, hands
 * over the keys that fall due and throws SimulationLimit past the time limit. Waits and sleeps are
 * jumps of that clock to their end or to the next scripted key.
 */
#include "console/simulated_console.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dnasaver {

SimulatedConsole::SimulatedConsole(double time_of_day_at_start) {
  SetStartTickOfDay(TickOfDayAt(time_of_day_at_start));
  // OnWork's observer sees every unit begin.
  AskBeforeEveryUnit();
}

namespace {
// Inserts after every key due at the same moment, so keys keep the order they were scripted in.
template <class List, class Item>
void InsertInOrder(List& list, std::size_t first, Item item) {
  // Keys before `first` are already delivered, so the search starts after them: a key scripted
  // late for a past moment still lands where Deliver will find it.
  auto it = std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(), item,
                             [](const Item& a, const Item& b) { return a.when < b.when; });
  list.insert(it, item);
}
}  // namespace

void SimulatedConsole::PressAt(Subticks at, KeyText key) {
  InsertInOrder(timed_, next_timed_, Scripted{at, key});
}

void SimulatedConsole::PressAtSeconds(double seconds, KeyText key) {
  // Rounds to the nearest subtick: 2.6 subticks become 3.
  PressAt(static_cast<Subticks>(seconds / kSubtickSeconds + 0.5), key);
}

void SimulatedConsole::PressAtPoll(std::int64_t poll, KeyText key) {
  InsertInOrder(polled_, next_polled_, Scripted{poll, key});
  NextPollEvent();
}

void SimulatedConsole::SetLimits(std::int64_t max_polls, Subticks max_time) {
  max_polls_ = max_polls;
  max_time_ = max_time;
  NextPollEvent();
}

// The next poll that needs the console: a scripted key's, or the one past the limit.
void SimulatedConsole::NextPollEvent() {
  // INT64_MAX means no limit and stays as it is, since adding 1 would overflow. With a limit of
  // 100 and a key at poll 40 the event is 40, then 101 once that key is delivered.
  std::int64_t at = max_polls_ == INT64_MAX ? INT64_MAX : max_polls_ + 1;
  if (next_polled_ < polled_.size()) at = std::min(at, polled_[next_polled_].when);
  NextPollEventAt(at);
}

// Moves the scripted keys that are due into the queue.
void SimulatedConsole::Deliver() {
  // A key due exactly now is included; when both kinds are due, timed keys join the queue ahead of
  // polled ones.
  while (next_timed_ < timed_.size() && timed_[next_timed_].when <= now_) {
    keys().Push(timed_[next_timed_++].key);
  }
  while (next_polled_ < polled_.size() && polled_[next_polled_].when <= Polls()) {
    keys().Push(polled_[next_polled_++].key);
  }
}

const SimulatedConsole::Scripted* SimulatedConsole::NextTimedKey() const {
  return next_timed_ < timed_.size() ? &timed_[next_timed_] : nullptr;
}

void SimulatedConsole::AdvanceTo(Subticks time) {
  if (time > max_time_) {
    throw SimulationLimit("virtual time ran past the test's limit");
  }
  if (time > now_) {
    now_ = time;
    busy_ns_ = 0.0;  // a wait ends on its subtick
  }
  Deliver();
}

void SimulatedConsole::Settle() {
  const std::int64_t operations = Operations();
  busy_ns_ += static_cast<double>(operations - settled_operations_) * operation_ns_;
  settled_operations_ = operations;
  // Only whole subticks move the clock: 2.25 subticks of work advance it by 2 and leave 0.25 for
  // later. AdvanceTo clears busy_ns_, so the rest is put back after it.
  if (busy_ns_ >= kSubtickNs) {
    const auto whole = static_cast<Subticks>(busy_ns_ / kSubtickNs);
    const double rest = busy_ns_ - static_cast<double>(whole) * kSubtickNs;
    AdvanceTo(now_ + whole);
    busy_ns_ = rest;
  }
}

void SimulatedConsole::TakeFrameIfDue() {
  if (frames_.Due(static_cast<std::int64_t>(VirtualNs())) && on_frame_) {
    on_frame_(screen(), Operations());
  }
}

void SimulatedConsole::LookAtClock() {
  Settle();
  // A paced show's frames come when it has caught up (WaitForFrameOrKey), never
  // while it is working its way to what the frame shows.
  if (!pacer().Paced()) TakeFrameIfDue();
}

void SimulatedConsole::SetPace(double units_per_second) {
  pace_ = units_per_second;
  SetPlainWork(false);
}

void SimulatedConsole::KeepMachinePace() {
  machine_pace_ = true;
  SetPlainWork(false);
}

void SimulatedConsole::OnWork(std::function<void()> observer) {
  on_work_ = std::move(observer);
  SetPlainWork(false);
}

std::int64_t SimulatedConsole::PaceWork(std::int64_t shown) {
  if (on_work_) on_work_();
  if (machine_pace_) return Console::PaceWork(shown);
  if (pace_ <= 0.0) {
    CountWorkUnit();
    return 0;
  }
  // Set on the first paced unit, so the pace counts from the clock and the work done at that
  // moment.
  if (!pacer().Paced()) pacer().SetPace(PaceClockNs(), WorkDone(), pace_);
  return Console::PaceWork(shown);
}

std::int64_t SimulatedConsole::PaceClockNs() {
  Settle();
  return static_cast<std::int64_t>(VirtualNs());
}

bool SimulatedConsole::WaitForFrameOrKey(std::int64_t until_ns) {
  Settle();
  // The observer gets this frame whether or not one is due by the schedule, which is then told
  // when it was taken.
  if (on_frame_) on_frame_(screen(), Operations());
  frames_.Taken(static_cast<std::int64_t>(VirtualNs()));
  if (static_cast<double>(until_ns) <= VirtualNs()) return true;
  // Rounded up, so the wait never ends before until_ns: 3.2 subticks become 4. A key due exactly
  // at the end does not cut the wait short.
  const auto until = static_cast<Subticks>(std::ceil(static_cast<double>(until_ns) / kSubtickNs));
  const Scripted* next = NextTimedKey();
  if (next != nullptr && next->when < until) {
    AdvanceTo(next->when);
    return false;
  }
  AdvanceTo(until);
  return true;
}

void SimulatedConsole::PollEvent() {
  if (Polls() > max_polls_)
    throw SimulationLimit("the show polled more often than the test allows");
  Deliver();
  NextPollEvent();
}

char SimulatedConsole::DoReadKey() {
  Settle();
  TakeFrameIfDue();
  Deliver();
  while (keys().empty()) {
    const Scripted* next = NextTimedKey();
    // Only a timed key can end this wait: no polls pass during it, so a key scripted for a later
    // poll would never come.
    if (next == nullptr) throw SimulationLimit("ReadKey waits for a key that is never pressed");
    AdvanceTo(next->when);
    Deliver();
  }
  return static_cast<char>(keys().Take()[0]);
}

void SimulatedConsole::DoSleepSeconds(int seconds) {
  Settle();
  TakeFrameIfDue();
  if (on_sleep_) on_sleep_(seconds);
  Deliver();  // keys already pressed wait in the queue
  const Subticks end = timing_.SleepEnd(now_, seconds);
  const Scripted* next = NextTimedKey();
  // A key due exactly at the end leaves the sleep its full length, and AdvanceTo delivers it
  // there.
  if (next != nullptr && Timing::KeyEndsSleep(next->when, now_) && next->when < end) {
    AdvanceTo(next->when);
    Deliver();
  } else {
    AdvanceTo(end);
  }
}

void SimulatedConsole::DoTone(int frequency, float ticks) {
  Settle();
  const Timing::Tone tone = timing_.NextTone(now_, ticks);
  // A start that lies ahead holds the show until then; the tone itself is recorded and takes no
  // further time here.
  if (tone.start > now_) {
    TakeFrameIfDue();
    AdvanceTo(tone.start);
  }
  tones_.push_back({tone.start, frequency, tone.length});
}

std::int64_t SimulatedConsole::CurrentTick() {
  Settle();
  return timing_.TickAt(now_);
}

void SimulatedConsole::WaitForTick(std::int64_t tick) {
  TakeFrameIfDue();
  AdvanceTo(timing_.TickStart(tick));
}

void SimulatedConsole::DoEndProgram() {
  Settle();
  // Asked before StopTone, while the tone's state still tells whether the end of the program cuts
  // it off.
  if (timing_.Sounding(now_)) tone_stopped_at_ = now_;
  timing_.StopTone(now_);
  ended_ = true;
  throw ProgramEnd{0};
}

void SimulatedConsole::OperationAlarm() {
  throw SimulationLimit("the show made as many console operations as the test allows");
}

}  // namespace dnasaver
