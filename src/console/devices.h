// The console services the show calls: the text screen, the key queue, the clock,
// the speaker and the random generator. Console is the one interface; the terminal
// and the simulated console implement its waiting parts, the rest is shared here.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/frame_clock.h"
#include "console/pacer.h"
#include "console/screen.h"

namespace dnasaver {

// ---------------------------------------------------------------- keys

// What PollKey gives: nothing, one character, or character 0 and a scan code.
class KeyText {
 public:
  constexpr KeyText() = default;
  static constexpr KeyText Char(unsigned char c) { return KeyText(1, c, 0); }
  static constexpr KeyText Extended(unsigned char scan) { return KeyText(2, 0, scan); }

  constexpr bool empty() const { return size_ == 0; }
  constexpr int size() const { return size_; }
  constexpr unsigned char operator[](int i) const { return i == 0 ? first_ : second_; }
  constexpr bool operator==(const KeyText&) const = default;
  std::string str() const {
    std::string bytes;
    if (size_ > 0) bytes += static_cast<char>(first_);
    if (size_ > 1) bytes += static_cast<char>(second_);
    return bytes;
  }

 private:
  constexpr KeyText(std::uint8_t size, std::uint8_t first, std::uint8_t second)
      : size_(size), first_(first), second_(second) {}
  std::uint8_t size_ = 0;
  std::uint8_t first_ = 0;
  std::uint8_t second_ = 0;
};

inline constexpr KeyText kEscape = KeyText::Char(27);

// Keys as pressed, oldest first. Bounded like a keyboard buffer: a key arriving
// when it is full is dropped, so a huge paste cannot grow memory.
class KeyQueue {
 public:
  static constexpr int kCapacity = 32;

  // Counts every key press, kept or dropped: a press ends a sleep either way.
  void Push(KeyText key) {
    ++presses_;
    if (count_ == kCapacity) return;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
  }
  KeyText Take() {
    if (count_ == 0) return KeyText{};
    const KeyText key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
  }
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  std::uint64_t presses() const { return presses_; }

 private:
  std::array<KeyText, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
  std::uint64_t presses_ = 0;
};

// ---------------------------------------------------------------- clock and tone

// The PC's timer: 1193182 Hz divided by 65536, about 18.2 ticks a second.
inline constexpr double kTickSeconds = 65536.0 / 1193182.0;
// Tone lengths are measured in 1/32 tick.
inline constexpr int kSubticksPerTick = 32;
inline constexpr double kSubtickSeconds = kTickSeconds / kSubticksPerTick;
// Ticks from one midnight to the next.
inline constexpr std::int64_t kTicksPerDay = 1573040;

// SleepSeconds(n) lasts this many ticks: 18.2 n to the nearest whole number.
int SleepTicks(int seconds);
// A tone of `ticks` lasts this many 1/32 ticks: 22 ticks rounded, times 1.5, rounded down.
int ToneSubticks(float ticks);
// The time of day, in seconds since midnight, at the given tick of the day.
float TimeOfDayAtTick(std::int64_t tick_of_day);
// The tick of the day at a time of day given in seconds.
std::int64_t TickOfDayAt(double seconds_since_midnight);

// ---------------------------------------------------------------- chance

// A 24-bit linear congruential generator, bit for bit the same on every machine.
class Random {
 public:
  void Seed(double value);
  float Next() {
    state_ = (16598013u * state_ + 12820163u) & 0xFFFFFFu;
    return static_cast<float>(state_) / 16777216.0f;
  }
  // The integer part of Next() * n, taken exactly: 0 to n - 1.
  std::int16_t Below(std::int16_t n) {
    Next();
    return BelowNow(n);
  }
  // What the last draw gave Below(n), without drawing.
  std::int16_t BelowNow(std::int16_t n) const {
    return static_cast<std::int16_t>((static_cast<std::int64_t>(state_) * n) >> 24);
  }
  // As `draws` calls of Next() would leave it, in a few dozen steps.
  void Jump(std::uint64_t draws);
  // The state before the last draw.
  void Back();
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 327680;
};

// ---------------------------------------------------------------- the console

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

  // Keeping the flat-out shows to the display's pace. A show without waits calls
  // UnseenWork before each unit of its work (a round, a placement): it gives how
  // many of the coming units no frame will show, leaving the `shown` units before
  // the next frame to be done for real. The show may jump over them and then says
  // how many it did with WorkJumped. Once the show has done what the next frame
  // shows, UnseenWork waits there for that frame, or for a key. Until the console
  // knows the machine's pace, or where it keeps no pace, it gives 0 at once.
  std::int64_t UnseenWork(std::int64_t shown) {
    BeforeOperation();
    if (plain_work_) {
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
  // UnseenWork's way when plain work is off (SetPlainWork): by default the pace
  // measured over the first units and kept by pacer() on the console's frame clock
  // (PaceClockNs), waiting with WaitForFrameOrKey. A console that keeps a pace turns
  // plain work off as it starts.
  virtual std::int64_t PaceWork(std::int64_t shown);
  virtual std::int64_t PaceClockNs() { return 0; }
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

  // Whether UnseenWork gives 0 at once, every unit done for real (the start), or
  // asks PaceWork.
  void SetPlainWork(bool plain) { plain_work_ = plain; }
  // Units of paced work done or jumped; CountWorkUnit counts one done for real.
  std::int64_t WorkDone() const { return work_done_; }
  void CountWorkUnit() { ++work_done_; }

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
