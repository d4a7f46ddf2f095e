/*
 * Carries the show from seeding to the chosen mode. StartUp seeds the generator before the intro
 * draws its first letters, and Menu leaves its choice in MenuChoice, which RunShow then switches
 * on.
 */
#include "show/intro_menu.h"

#include "modes/box_mode.h"
#include "modes/letter_modes.h"
#include "modes/name_modes.h"
#include "show/letter_stream.h"

namespace dnasaver {

void IntroScreen(ShowState& show) {
  Console& console = show.console;
  // At four letters a round, 480 rounds write at most 1920, which is 24 rows of 80; fewer while a
  // slot is still empty.
  show.IntroCountdown = 480;
  // No colour is set: the clear and the fill use the pair in force at start, 7 on 0.
  console.ClearScreen();
  do {
    PickLetters(show);
    UpdateSlots(show);
    --show.IntroCountdown;
    WriteSlots(show);
  } while (show.IntroCountdown != 0);

  console.SetColour(2, 0);
  console.Locate(4, 30);
  console.PutLine(kTitleLine);
  for (const auto& write : BlockLetters) {
    console.SetColour(write.colour, 0);
    console.Locate(write.row, write.column);
    console.PutLine(write.text);
  }
}

namespace {
// Only a to z change; every other character is kept as it is.
char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

void Menu(ShowState& show, char preset) {
  Console& console = show.console;
  console.ClearScreen();
  for (const auto& entry : MenuEntries) {
    console.SetColour(3, 0);
    console.Locate(entry.row, 3);
    console.PutLine(entry.text);
  }
  for (;;) {
    const char key = UpperCase(preset != 0 ? preset : console.ReadKey());
    // The preset counts once: if it is not A to F, the next turn waits for a key instead of
    // looping on it.
    preset = 0;
    if (key >= 'A' && key <= 'F') {
      show.MenuChoice = key;
      return;
    }
  }
}

void StartUp(ShowState& show, char preset) {
  Console& console = show.console;
  console.SeedRandom(console.TimeOfDay());
  IntroScreen(show);
  console.SleepSeconds(5);
  Menu(show, preset);
}

void RunShow(ShowState& show, char preset) {
  StartUp(show, preset);
  // No case needs a break, since no mode returns; default takes F, the one letter left.
  switch (show.MenuChoice) {
    case 'A': FastMode(show);
    case 'B': RandomMode(show);
    case 'C': SoundMode(show);
    case 'D': FastNamesMode(show);
    case 'E': SleepNamesMode(show);
    default: BoxMode(show);
  }
}

}  // namespace dnasaver
