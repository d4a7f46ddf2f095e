/*
 * Shows one box per turn of an endless loop, holds it two seconds, clears it, and only then looks
 * for Escape through KeyCheck.
 */
#include "modes/box_mode.h"

#include "modes/letter_modes.h"
#include "show/openings.h"

namespace dnasaver {

void DrawCreditsBox(ShowState& show) {
  Console& console = show.console;
  int column = 0, row = 0, colour = 0;
  // A retry draws the colour again too; row 15 at most puts the box's last line on row 22.
  do {
    column = console.RandomBelow(79);
    row = console.RandomBelow(16);
    colour = console.RandomBelow(17);
  } while (column == 0 || row == 0);
  for (int r = 0; r < static_cast<int>(CreditsBox.size()); ++r) {
    console.SetColour(colour, 0);
    console.Locate(row + r, column);
    console.PutLine(CreditsBox[r]);
  }
}

void BoxMode(ShowState& show) {
  ModeOpening(show, 'F');
  for (;;) {
    DrawCreditsBox(show);
    show.console.SleepSeconds(2);
    show.console.ClearScreen();
    KeyCheck(show);
  }
}

}  // namespace dnasaver
