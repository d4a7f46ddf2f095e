// The letter stream: four slots that may each take a new base letter every round,
// then are written one after another at the cursor.
#pragma once

#include <array>
#include <cstdint>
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

// The slots and draws as `rounds` rounds would leave them, without writing their
// letters. Each slot holds the letter of its last non-zero pick, found by stepping
// the generator back from where the jump ends; a slot that no round picked for
// keeps its letter. (The screen is left alone: the rounds that follow rewrite it.)
inline void JumpRounds(ShowState& show, std::int64_t rounds) {
  Console& console = show.console;
  console.JumpRandom(4 * rounds);
  Random back = console.RandomCopy();
  std::array<bool, 4> found{};
  int missing = 4;
  for (std::int64_t round = 0; round < rounds && missing > 0; ++round) {
    for (int slot = 3; slot >= 0; --slot) {
      const auto index = static_cast<std::size_t>(slot);
      const std::int16_t pick = back.BelowNow(5);
      if (round == 0) show.SlotPicks[index] = pick;
      if (!found[index] && pick != 0) {
        show.LetterSlots[index] = BaseLetters[static_cast<std::size_t>(pick)];
        found[index] = true;
        --missing;
      }
      back.Back();
    }
  }
}

}  // namespace dnasaver
