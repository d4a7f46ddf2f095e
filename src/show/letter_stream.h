// The letter stream: four slots that may each take a new base letter every round,
// then are written one after another at the cursor.
#pragma once

#include <array>
#include <string_view>

#include "show/show_state.h"

namespace dnasaver {

// The letter for each pick; pick 0 leaves the slot as it is.
inline constexpr std::array<char, 5> BaseLetters = {0, 'A', 'C', 'T', 'G'};

// A round's three steps, apart because modes B and C work between them.
inline void PickLetters(ShowState& show) {
  for (auto& pick : show.SlotPicks) pick = show.console.RandomBelow(5);
}

// `after_take(pick)` runs right after a slot takes a letter, before the next slot.
template <class AfterTake>
inline void UpdateSlots(ShowState& show, AfterTake&& after_take) {
  for (int slot = 0; slot < 4; ++slot) {
    const auto pick = show.SlotPicks[slot];
    if (pick != 0) {
      show.LetterSlots[slot] = BaseLetters[pick];
      after_take(pick);
    }
  }
}

inline void UpdateSlots(ShowState& show) {
  UpdateSlots(show, [](int) {});
}

inline void WriteSlots(ShowState& show) {
  for (const char& letter : show.LetterSlots) {
    // An empty slot writes nothing.
    show.console.Put(std::string_view(&letter, letter == 0 ? 0 : 1));
  }
}

inline void StreamRound(ShowState& show) {
  PickLetters(show);
  UpdateSlots(show);
  WriteSlots(show);
}

}  // namespace dnasaver
