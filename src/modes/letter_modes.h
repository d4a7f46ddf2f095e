// Modes A, B and C: the endless letter stream, plain, with random pauses, and with a tone per
// letter.
#pragma once

#include <array>

#include "show/show_state.h"

namespace dnasaver {

struct LetterTone {
  char letter;
  int frequency;  // hertz
};

// By pick number; every tone lasts two clock ticks.
inline constexpr std::array<LetterTone, 5> ToneTable = {{
    {0, 0},
    {'A', 1200},
    {'C', 1100},
    {'T', 1000},
    {'G', 900},
}};
inline constexpr float kToneTicks = 2.0f;

// Escape ends the program; any other key is taken and dropped.
void KeyCheck(ShowState& show);

// The pause step of mode B for pause number p: counts from 4 towards p and gives up
// above 4000, sleeping p seconds then; so only p = 1, 2 or 3 ever sleeps.
void RandomPause(ShowState& show, int pause_number);

[[noreturn]] void FastMode(ShowState& show);
[[noreturn]] void RandomMode(ShowState& show);
[[noreturn]] void SoundMode(ShowState& show);

}  // namespace dnasaver
