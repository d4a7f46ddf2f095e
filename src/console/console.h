// Console, the one interface the show calls: the text screen, the key queue, the
// clock, the speaker and the random generator. The terminal, the window and the
// simulated console implement its waiting parts; the rest is shared here.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/frame_clock.h"
#include "console/keys.h"
#include "console/pacer.h"
#include "console/pc_clock.h"
#include "console/random.h"
#include "console/screen.h"

namespace dnasaver {

// Thrown by EndProgram and caught where the program began, so that every exit
// runs the same clean-up.
struct ProgramEnd {
  int status = 0;
};

// A signal asked the program to end (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, and every
// other signal sent to end it); the console that caught it throws this.
struct Interrupted {
  int signal;
};

class Console {
 public:
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  // Text screen.
  void ClearScreen() {
    BeforeOperation();
    screen_.ClearScreen();
  }
  void SetColour(int foreground, int background) {
    BeforeOperation();
    screen_.SetColour(foreground, background);
  }
  void Locate(int row, int column) {
    BeforeOperation();
    screen_.Locate(row, column);
  }
  void Put(std::string_view text) {
    BeforeOperation();
    screen_.Put(text);
  }
  void PutLine(std::string_view text) {
    BeforeOperation();
    screen_.PutLine(text);
  }
  const Screen& screen() const { return screen_; }

  // Keys. PollKey is on the show's hottest path: a counter and a queue look-up.
  KeyText PollKey() {
    BeforeOperation();
    if (++polls_ >= poll_event_at_) PollEvent();
    return keys_.Take();
  }
  char ReadKey() {
    BeforeOperation();
    return DoReadKey();
  }

  // Clock and tone.
  void SleepSeconds(int seconds) {
    BeforeOperation();
    DoSleepSeconds(seconds);
  }
  void Tone(int frequency, float ticks) {
    BeforeOperation();
    DoTone(frequency, ticks);
  }
  // A hint that tones are coming, so that a sound device can be made ready in time.
  virtual void PrepareTones() {}
  // Steps once per tick. Reading it again with nothing else in between waits for
  // the next tick, which is what a busy wait on the clock amounts to, without the spin.
  float TimeOfDay();
  [[noreturn]] void EndProgram() {
    BeforeOperation();
    DoEndProgram();
    std::abort();  // DoEndProgram never returns
  }

  // Keeping the flat-out shows to the display's pace; it does two things. A show
  // without waits calls it before each unit of its work (a round, a placement).
  // Once the show has done what the next frame shows, it first waits there for that
  // frame, or for a key. Then it gives how many of the coming units no frame will
  // show, leaving the `shown` units before the next frame to be done for real; the
  // show may jump over them and then says how many it did with WorkJumped. Until
  // the console knows the machine's pace, or where it keeps no pace, it gives 0 at once.
  std::int64_t FrameWaitAndUnseenWork(std::int64_t shown) {
    BeforeOperation();
    if (plain_work_ || run_left_ > 0) {
      // Units of a run for real go as the plain loop goes: the pace is timed on them.
      if (run_left_ > 0) --run_left_;
      ++work_done_;
      return 0;
    }
    return PaceWork(shown);
  }
  void WorkJumped(std::int64_t units) { work_done_ += units; }

  // Chance.
  void SeedRandom(double value) {
    BeforeOperation();
    random_.Seed(value);
  }
  float Rnd() {
    BeforeOperation();
    return random_.Next();
  }
  std::int16_t RandomBelow(std::int16_t n) {
    BeforeOperation();
    return random_.Below(n);
  }
  // Moves the generator on by `draws` draws, as that many calls of Rnd would.
  void JumpRandom(std::int64_t draws) {
    BeforeOperation();
    random_.Jump(static_cast<std::uint64_t>(draws));
  }
  // A copy of the generator, to work out what past draws gave.
  Random RandomCopy() {
    BeforeOperation();
    return random_;
  }

 protected:
  // Every few hundred operations, before the operation acts: the console looks at
  // its clock and takes a frame if one is due (see frame_clock.h).
  virtual void LookAtClock() = 0;
  // FrameWaitAndUnseenWork's way when plain work is off (SetPlainWork): by default the pace
  // that pacer() measures on the units run for real, timed on the console's frame clock
  // (PaceClockNs), waiting with WaitForFrameOrKey. A console that keeps a pace turns
  // plain work off as it starts.
  virtual std::int64_t PaceWork(std::int64_t shown);
  virtual std::int64_t PaceClockNs() { return 0; }
  // The clock that the units run for real are timed on: by default the frame clock;
  // where the system can say, the time the show has run on a CPU, so that another
  // program taking the core in the middle of a timed run does not make it slow.
  virtual std::int64_t WorkClockNs() { return PaceClockNs(); }
  // Shows the screen and waits until `until_ns` or a key; whether the time came.
  virtual bool WaitForFrameOrKey(std::int64_t /*until_ns*/) { return true; }
  // PollKey counts its calls and calls this at the one numbered as NextPollEventAt
  // last said, before it takes a key: the console's chance to fill the queue. It
  // names the next such poll from here; by default there is none.
  virtual void PollEvent() { NextPollEventAt(INT64_MAX); }
  virtual char DoReadKey() = 0;
  virtual void DoSleepSeconds(int seconds) = 0;
  virtual void DoTone(int frequency, float ticks) = 0;
  // The current tick since the console started; and waiting for the tick after `tick`.
  virtual std::int64_t CurrentTick() = 0;
  virtual void WaitForTick(std::int64_t tick) = 0;
  [[noreturn]] virtual void DoEndProgram() = 0;
  // Called as operation number `at` begins (see SetOperationAlarm); a simulation
  // stops there to look at the screen after an exact number of operations.
  virtual void OperationAlarm() {}
  // Calls OperationAlarm as operation number `at` (counted as Operations() counts) begins.
  void SetOperationAlarm(std::int64_t at);

  // The tick of the day at which the console started.
  void SetStartTickOfDay(std::int64_t tick) { start_tick_of_day_ = tick % kTicksPerDay; }

  // Console operations so far, the one under way included.
  std::int64_t Operations() const { return operations_ + (look_length_ - look_countdown_); }

  // The keys pressed and not yet taken: the console pushes what arrives.
  KeyQueue& keys() { return keys_; }
  const KeyQueue& keys() const { return keys_; }
  // The generator as it stands, read without counting an operation.
  const Random& random() const { return random_; }
  Pacer& pacer() { return pacer_; }
  const Pacer& pacer() const { return pacer_; }

  // Whether FrameWaitAndUnseenWork gives 0 at once, every unit done for real (the start), or
  // asks PaceWork.
  void SetPlainWork(bool plain) { plain_work_ = plain; }
  // Units of paced work done or jumped; CountWorkUnit counts one done for real.
  std::int64_t WorkDone() const { return work_done_; }
  void CountWorkUnit() { ++work_done_; }
  // PaceWork is asked before every unit, also within a run for real (a console that
  // watches each unit).
  void AskBeforeEveryUnit() { every_unit_ = true; }

  // Calls of PollKey so far, the one under way included.
  std::int64_t Polls() const { return polls_; }
  // The poll at which PollEvent is next called.
  void NextPollEventAt(std::int64_t poll) { poll_event_at_ = poll; }

 private:
  Screen screen_;
  KeyQueue keys_;
  Random random_;
  Pacer pacer_;
  bool plain_work_ = true;
  std::int64_t work_done_ = 0;  // units of paced work done or jumped
  std::int64_t run_left_ = 0;   // units of a run for real that PaceWork gave, still to go
  bool every_unit_ = false;
  std::int64_t polls_ = 0;
  std::int64_t poll_event_at_ = INT64_MAX;

  // Every operation passes here before it acts: one decrement on the hot path.
  void BeforeOperation() {
    clock_read_last_ = false;
    if (--look_countdown_ <= 0) Look();
  }
  void Look();

  LookInterval look_intervals_;
  std::int64_t operations_ = 0;
  std::int64_t alarm_at_ = INT64_MAX;
  int look_length_ = 1;
  int look_countdown_ = 1;
  std::int64_t start_tick_of_day_ = 0;
  bool clock_read_last_ = false;
  std::int64_t last_clock_tick_ = -1;
};

}  // namespace dnasaver
