#include "console/real_time_console.h"

namespace dnasaver {

RealTimeConsole::~RealTimeConsole() = default;

void RealTimeConsole::StartClock() {
  start_ns_ = NowNs();
  SetStartTickOfDay(TickOfDayAt(SecondsSinceLocalMidnight()));
}

void RealTimeConsole::OpenSpeakerIfAsked() {
  if (!open_speaker_) return;
  open_speaker_ = false;
  speaker_ = OpenSpeaker(&RealTimeConsole::NowNs);
}

void RealTimeConsole::CloseSpeaker() {
  if (!speaker_) return;
  speaker_->Stop();
  speaker_.reset();
}

void RealTimeConsole::Wait(std::int64_t deadline_ns, WaitWake::On wake) {
  // Only a sleep tells old keys from new; any other wait sees what has come in
  // through its own wait in the kernel, which returns at once, without a read first.
  if (wake == WaitWake::On::kNewKey) ReadInput();
  wake_.Begin(wake, NowNs());
  WaitUntil(deadline_ns);
  wake_.End();
}

char RealTimeConsole::DoReadKey() {
  Wait(kForever, WaitWake::On::kAnyQueuedKey);
  return static_cast<char>(keys().Take()[0]);
}

std::int64_t RealTimeConsole::CurrentTick() { return timing_.TickAt(NowNs() - start_ns_); }

void RealTimeConsole::WaitForTick(std::int64_t tick) {
  Wait(start_ns_ + timing_.TickStart(tick), WaitWake::On::kNothing);
}

void RealTimeConsole::DoSleepSeconds(int seconds) {
  Wait(start_ns_ + timing_.SleepEnd(NowNs() - start_ns_, seconds), WaitWake::On::kNewKey);
}

void RealTimeConsole::DoTone(int frequency, float ticks) {
  const Timing::Tone next = timing_.NextTone(NowNs() - start_ns_, ticks);
  const std::int64_t start = start_ns_ + next.start;
  // The tone still sounding is heard to its end; this one follows without a gap.
  if (start > NowNs()) Wait(start, WaitWake::On::kNothing);
  if (speaker_) speaker_->Play(frequency, start, next.length);
}

void RealTimeConsole::DoEndProgram() {
  if (speaker_) speaker_->Stop();
  throw ProgramEnd{0};
}

bool RealTimeConsole::WaitForFrameOrKey(std::int64_t until_ns) {
  Wait(until_ns, WaitWake::On::kAnyQueuedKey);
  return keys().empty();
}

}  // namespace dnasaver
