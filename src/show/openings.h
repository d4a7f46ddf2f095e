// Typed lines and the openings that every display mode plays first.
#pragma once

#include <array>
#include <string_view>

#include "show/show_state.h"

namespace dnasaver {

struct Opening {
  char key;
  int entry_row;
  bool typed_lines;
  std::string_view label;
  int label_row;
  int label_column;
  int pause_seconds;  // after the label; 0 for none
};

inline constexpr std::array<Opening, 6> OpeningTable = {{
    {'A', 3, true, "FAST!", 5, 3, 2},
    {'B', 4, true, "RANDOM!", 5, 3, 2},
    {'C', 5, true, "SOUND!", 5, 3, 2},
    {'D', 6, false, "FAST!", 1, 1, 0},
    {'E', 7, false, "SLEEP!", 1, 1, 2},
    {'F', 8, false, "QUENTARBLOOM!", 1, 1, 2},
}};

// The trailing spaces are typed like the letters, each with its own wait.
inline constexpr std::string_view kLoadingLine = "Loading data...      ";
inline constexpr std::string_view kHumanLine = "For Human Helixomarventis...      ";
inline constexpr float kTypingDelay = 0.1f;

// Writes `text` one character at a time from the given row and column, waiting
// `delay` seconds after each one. Uses the colour in force.
void TypeLine(ShowState& show, float row, float column, std::string_view text, float delay);
// Returns once the time of day has moved on by at least `seconds`.
void WaitSeconds(ShowState& show, float seconds);
// Plays the opening of the mode with this menu key, 'A' to 'F'.
void ModeOpening(ShowState& show, char key);

}  // namespace dnasaver
