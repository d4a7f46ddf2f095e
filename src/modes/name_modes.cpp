#include "modes/name_modes.h"

#include "modes/letter_modes.h"
#include "show/openings.h"

namespace dnasaver {

namespace {

// The placements before a frame that mode D runs for real. A jump lands at an
// unknown point of a chain, and it takes some twenty placements to find the next
// chain's start; this leaves that and a few chains more.
constexpr std::int64_t kPlacementsShown = 160;

// One placement: its four draws, all made first, also when it then restarts the
// chain; then, unless it does, its colour and, if `write`, its word. Gives whether
// it restarted the chain.
bool Place(Console& console, bool write) {
  const int column = console.RandomBelow(79);
  const int row = console.RandomBelow(24);
  const int colour = console.RandomBelow(17);
  const int pick = console.RandomBelow(5);
  if (column == 0 || row == 0) return true;
  console.SetColour(colour, 0);
  if (write) {
    console.Locate(row, column);
    console.PutLine(NameWords[static_cast<std::size_t>(pick)]);
  }
  return false;
}

constexpr int kChainWords = 7;

// The chain loop of both modes: placements until seven in a row have written their
// word, a restart beginning the count again. `before` comes before each placement
// and may end the chain there by giving false. Gives the placements made.
template <class Before>
std::int64_t Chain(Console& console, bool write, Before&& before) {
  std::int64_t made = 0;
  for (int placement = 1; placement <= kChainWords; ++made) {
    if (!before()) break;
    placement = Place(console, write) ? 1 : placement + 1;
  }
  return made;
}

// A chain of mode D kept to the display's pace.
void PacedNameChain(ShowState& show) {
  Console& console = show.console;
  Chain(console, true, [&console] {
    const std::int64_t unseen = console.FrameWaitAndUnseenWork(kPlacementsShown);
    if (unseen == 0) return true;
    // The first placement run after the jump is the unit FrameWaitAndUnseenWork counted.
    console.WorkJumped(FinishChainAfterJump(console, unseen) - 1);
    return false;
  });
}

}  // namespace

// Where the chain stands after a jump is unknown until a placement restarts it;
// from there, placements run without their words to the end of that chain. Their
// colours are still set: the clear after the chain blanks the screen in the pair in
// force. From that clear on the screen is what the placements one by one would
// have left.
std::int64_t FinishChainAfterJump(Console& console, std::int64_t placements) {
  console.JumpRandom(4 * placements);
  std::int64_t run = 1;
  while (!Place(console, false)) ++run;
  return placements + run + Chain(console, false, [] { return true; });
}

void NameChain(ShowState& show) {
  Chain(show.console, true, [] { return true; });
}

void FastNamesMode(ShowState& show) {
  ModeOpening(show, 'D');
  for (;;) {
    PacedNameChain(show);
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
