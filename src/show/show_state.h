// The show's program-wide state: made once at start, alive until the end.
#pragma once

#include <array>
#include <cstdint>

#include "console/devices.h"

namespace dnasaver {

struct ShowState {
  explicit ShowState(Console& c) : console(c) {}

  Console& console;
  // The four letter slots: 0 while a slot is still empty, else 'A', 'C', 'T' or 'G'.
  std::array<char, 4> LetterSlots{};
  std::array<std::int16_t, 4> SlotPicks{};
  std::int16_t IntroCountdown = 0;
  char MenuChoice = 0;  // 'A' to 'F' once the menu has returned
};

}  // namespace dnasaver
