#include "modes/letter_modes.h"

#include "show/letter_stream.h"
#include "show/openings.h"

namespace dnasaver {

void KeyCheck(ShowState& show) {
  if (show.console.PollKey() == kEscape) show.console.EndProgram();
}

void FastMode(ShowState& show) {
  ModeOpening(show, 'A');
  for (;;) {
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
