#include "modes/letter_modes.h"

#include "show/letter_stream.h"
#include "show/openings.h"

namespace dnasaver {

void KeyCheck(ShowState& show) {
  if (show.console.PollKey() == kEscape) show.console.EndProgram();
}

namespace {
// The rounds whose letters stand on rows 1 to 24: 24 rows of 20 rounds, and the
// row being filled.
constexpr std::int64_t kRoundsShown = 500;
constexpr std::int64_t kRoundsPerRow = 20;

bool SlotsFull(const ShowState& show) {
  for (const char letter : show.LetterSlots) {
    if (letter == 0) return false;
  }
  return true;
}
}  // namespace

// No frame can show most of this mode's rounds. Once every slot holds a letter and
// the stream fills the screen, every round writes four letters, so a jump over a
// whole number of rows leaves the cursor where it was, and the rounds that follow
// it before a frame rewrite every cell the frame shows.
void FastMode(ShowState& show) {
  ModeOpening(show, 'A');
  for (std::int64_t full_rounds = 0; full_rounds < kRoundsShown;) {
    if (SlotsFull(show)) ++full_rounds;
    StreamRound(show);
    KeyCheck(show);
  }
  for (;;) {
    const std::int64_t unseen = show.console.FrameWaitAndUnseenWork(kRoundsShown);
    if (unseen >= kRoundsPerRow) {
      const std::int64_t rounds = unseen / kRoundsPerRow * kRoundsPerRow;
      JumpRounds(show, rounds);
      show.console.WorkJumped(rounds);
    }
    StreamRound(show);
    KeyCheck(show);
  }
}

void RandomPause(ShowState& show, int pause_number) {
  if (pause_number == 0) return;
  for (int counter = 4; counter != pause_number;) {
    ++counter;
    if (counter > 4000) {
      show.console.SleepSeconds(pause_number);
      return;
    }
  }
}

void RandomMode(ShowState& show) {
  ModeOpening(show, 'B');
  for (;;) {
    const int pause_number = show.console.RandomBelow(500);
    PickLetters(show);
    UpdateSlots(show);
    RandomPause(show, pause_number);
    WriteSlots(show);
    KeyCheck(show);
  }
}

void SoundMode(ShowState& show) {
  show.console.PrepareTones();  // the sound device opens while the opening runs
  ModeOpening(show, 'C');
  for (;;) {
    PickLetters(show);
    UpdateSlots(show,
                [&show](int pick) { show.console.Tone(ToneTable[pick].frequency, kToneTicks); });
    WriteSlots(show);
    KeyCheck(show);
  }
}

}  // namespace dnasaver
