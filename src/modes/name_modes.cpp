#include "modes/name_modes.h"

#include "modes/letter_modes.h"
#include "show/openings.h"

namespace dnasaver {

void NameChain(ShowState& show) {
  Console& console = show.console;
  int placement = 1;
  while (placement <= 7) {
    // All four draws come first, also for a placement that then restarts the chain.
    const int column = console.RandomBelow(79);
    const int row = console.RandomBelow(24);
    const int colour = console.RandomBelow(17);
    const int pick = console.RandomBelow(5);
    if (column == 0 || row == 0) {
      placement = 1;
      continue;
    }
    console.SetColour(colour, 0);
    console.Locate(row, column);
    console.PutLine(NameWords[pick]);
    ++placement;
  }
}

void FastNamesMode(ShowState& show) {
  ModeOpening(show, 'D');
  for (;;) {
    NameChain(show);
    show.console.ClearScreen();
    KeyCheck(show);
  }
}

void SleepNamesMode(ShowState& show) {
  ModeOpening(show, 'E');
  for (;;) {
    NameChain(show);
    show.console.SleepSeconds(1);
    show.console.ClearScreen();
    KeyCheck(show);
  }
}

}  // namespace dnasaver
