// Modes D and E: chains of seven molecule names at random places, in random colours.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "show/show_state.h"

namespace dnasaver {

// Spelt as the show has always spelt them.
inline constexpr std::array<std::string_view, 5> NameWords = {{
    "Deoxyrilonucleicacid",
    "Ademine",
    "Cytasine",
    "Thynine",
    "Guanine",
}};

// Writes seven words; a placement drawn at column 0 or row 0 starts the chain over,
// leaving the words already written where they are.
void NameChain(ShowState& show);

// Mode D's way past the placements no frame shows: jumps `placements` placements
// and runs on without words to the end of the chain then under way. Gives the
// placements it went past in all; the chain's clear is left to the caller.
std::int64_t FinishChainAfterJump(Console& console, std::int64_t placements);

[[noreturn]] void FastNamesMode(ShowState& show);
[[noreturn]] void SleepNamesMode(ShowState& show);

}  // namespace dnasaver
