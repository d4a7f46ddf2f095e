#include "show/openings.h"

#include <cmath>

#include "show/intro_menu.h"

namespace dnasaver {

namespace {

// Screen positions come from real values rounded to the nearest integer, halves
// to the even one (the default rounding mode). Values far outside any screen
// are clamped first so that the conversion is defined; Locate refuses them.
int RoundToPosition(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded > -32768.0)) return -32768;  // also NaN
  if (rounded > 32767.0) return 32767;
  return static_cast<int>(rounded);
}

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

void TypeLine(ShowState& show, float row, float column, std::string_view text, float delay) {
  Console& console = show.console;
  const auto bound = static_cast<float>(text.size());
  for (float counter = 1.0f; counter <= bound; counter += 1.0f) {
    const double exact_column = static_cast<double>(column) - 1.0 + static_cast<double>(counter);
    console.Locate(RoundToPosition(row), RoundToPosition(exact_column));
    const auto position = static_cast<std::size_t>(RoundToPosition(counter));
    console.PutLine(text.substr(position - 1, 1));
    WaitSeconds(show, delay);
  }
}

void WaitSeconds(ShowState& show, float seconds) {
  Console& console = show.console;
  const float start = console.TimeOfDay();
  const double target = static_cast<double>(start) + static_cast<double>(seconds);
  for (;;) {
    double reading = console.TimeOfDay();
    // The time of day starts again at 0 at midnight; a reading below the start
    // belongs to the next day, so the wait ends after the time asked for.
    if (reading < start) reading += kSecondsPerDay;
    if (reading >= target) return;
  }
}

void ModeOpening(ShowState& show, char key) {
  Console& console = show.console;
  const Opening* opening = &OpeningTable.back();
  for (const auto& row : OpeningTable) {
    if (row.key == key) opening = &row;
  }
  const MenuEntry* entry = &MenuEntries.back();
  for (const auto& row : MenuEntries) {
    if (row.key == key) entry = &row;
  }

  console.SetColour(11, 0);
  console.Locate(opening->entry_row, 3);
  console.PutLine(entry->text);
  console.SleepSeconds(1);
  console.ClearScreen();
  console.SetColour(3, 0);
  if (opening->typed_lines) {
    TypeLine(show, 3.0f, 3.0f, kLoadingLine, kTypingDelay);
    console.SetColour(3, 0);
    TypeLine(show, 4.0f, 3.0f, kHumanLine, kTypingDelay);
    console.SetColour(3, 0);
  }
  console.Locate(opening->label_row, opening->label_column);
  console.PutLine(opening->label);
  if (opening->pause_seconds > 0) console.SleepSeconds(opening->pause_seconds);
}

}  // namespace dnasaver
