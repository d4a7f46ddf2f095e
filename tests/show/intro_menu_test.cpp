/*
 * Checks the start of the show against a simulated console: the intro picture, the menu and the
 * choice it takes, and a choice handed in beforehand. The expected picture is worked out from a
 * second generator given the same seed, so the drawing code is not compared with itself. Keys are
 * queued at set virtual times before the call under test, and the clock reading afterwards shows
 * whether a wait ran in full or was cut short. The last tests run whole shows, stopped by a limit
 * or by Escape, and compare how they ended.
 */
#include "show/intro_menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;
using testing::Ticks;

// What the intro fill writes for a seed, worked out afresh from the generator alone.
std::string ExpectedFill(double seed) {
  Random random;
  random.Seed(seed);
  char slots[4] = {0, 0, 0, 0};
  const char letters[] = {0, 'A', 'C', 'T', 'G'};
  std::string fill;
  // 480 rounds of four letters are 1920 characters, which is 24 rows of 80.
  for (int round = 0; round < 480; ++round) {
    int picks[4];
    // A round takes four draws whatever they give. A draw of 0 keeps the slot's earlier letter, so
    // once filled a slot stays filled.
    for (int& pick : picks) pick = random.Below(5);
    for (int s = 0; s < 4; ++s) {
      if (picks[s] != 0) slots[s] = letters[picks[s]];
    }
    for (char slot : slots) {
      // A slot not yet picked writes nothing, not even a blank. If the first round draws 2, 0, 1,
      // 4 it adds three letters, "CAG", and the whole fill ends at least one short of 1920.
      if (slot != 0) fill += slot;
    }
  }
  return fill;
}

// The title and block letters over the fill, rows 4 to 10 from column 30; '.' keeps the fill.
const char* const kOverlay[] = {
    "THE HELIXOMARVENTIS!",  // row 4, colour 2
    "....................",  // row 5
    "DDDD...NN....N..AAA.",  // rows 6 to 10: D in 1, N in 4, A in 10
    "D....D.N.N...N.A...A", "D....D.N..N..N.AAAAA", "D....D.N...N.N.A...A", "DDDD...N....NN.A...A",
};

struct ExpectedCell {
  char character;
  int foreground;
};

// The overlay wins over the fill except where it has a dot. The space inside the title is not a
// dot, so row 4 column 33 must be a blank in colour 2, with no fill letter showing through.
ExpectedCell Expected(const std::string& fill, int row, int column) {
  if (row >= 4 && row <= 10 && column >= 30 && column <= 49) {
    const char over = kOverlay[row - 4][column - 30];
    if (over != '.') {
      const int colour = row == 4 ? 2 : over == 'D' ? 1 : over == 'N' ? 4 : 10;
      return {over, colour};
    }
  }
  // The fill runs on from row to row: row 2 column 1 is index 80 and row 24 column 80 is index
  // 1919. Row 25, and whatever a short fill does not reach, is past the end and must be blank in
  // colour 7.
  const std::size_t index = static_cast<std::size_t>((row - 1) * 80 + (column - 1));
  return {index < fill.size() ? fill[index] : ' ', 7};
}

void ExpectIntroPicture(SimulatedShow& run, double seed) {
  const std::string fill = ExpectedFill(seed);
  int mismatches = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ExpectedCell want = Expected(fill, row, column);
      const Cell& have = run.screen().At(row, column);
      if (have.character != want.character || have.foreground != want.foreground ||
          have.background != 0) {
        // Five cells are reported one by one; the total and a dump follow, so a picture shifted by
        // one cell does not flood the log.
        if (++mismatches <= 5) {
          ADD_FAILURE() << "row " << row << " column " << column << ": want '" << want.character
                        << "' in " << want.foreground << ", have '" << have.character << "' in "
                        << int(have.foreground) << " on " << int(have.background);
        }
      }
    }
  }
  if (mismatches > 0) ADD_FAILURE() << mismatches << " cells differ\n" << run.screen().Dump();
}

TEST(Intro, PictureForAFixedSeedCellByCell) {
  SimulatedShow run(45297.0);  // 12:34:57
  // The reading is kept as a float and the same value goes to the console and to the expected
  // fill, so both generators start alike.
  const float seed = run.console.TimeOfDay();
  run.console.SeedRandom(seed);
  IntroScreen(run.show);
  ASSERT_EQ(ExpectedFill(seed).size(), 1920u) << "this seed fills rows 1 to 24 exactly";
  ExpectIntroPicture(run, seed);
  EXPECT_EQ(run.show.IntroCountdown, 0);
  EXPECT_EQ(run.console.Now(), 0) << "the intro never waits";
}

TEST(Intro, AShortFillLeavesBlankCellsAtTheEndOfRow24) {
  // Look for a start time whose first rounds leave a slot empty.
  for (double time = 1000.0; time < 1100.0; time += 0.25) {
    SimulatedShow run(time);
    const float seed = run.console.TimeOfDay();
    const std::string fill = ExpectedFill(seed);
    // A full fill means that the first round filled every slot, which leaves nothing to test here,
    // so the next quarter second is tried.
    if (fill.size() == 1920) continue;
    run.console.SeedRandom(seed);
    IntroScreen(run.show);
    ExpectIntroPicture(run, seed);
    EXPECT_EQ(run.screen().At(24, 80).character, ' ');
    return;
  }
  FAIL() << "no start time gave a short fill";
}

TEST(Intro, LeavesTheLastBlockLetterColourAndTheSlotsFilled) {
  SimulatedShow run(45296.0);
  IntroScreen(run.show);
  EXPECT_EQ(run.screen().Foreground(), 10);
  // A slot still holding 0 fails here too, as the zero character is not in the string.
  for (char slot : run.show.LetterSlots)
    EXPECT_NE(std::string("ACTG").find(slot), std::string::npos);
}

// The menu as it must stand.
void ExpectMenu(const SimulatedShow& run) {
  const char* const entries[] = {"A. Version 1 (fast)",
                                 "B. Version 2 (random)",
                                 "C. Version 3 (sound)",
                                 "D. Version 4 (fast + full names)",
                                 "E. Version 5 (sleep + full names)",
                                 "F. Quentarbloom"};
  for (int row = 1; row <= 25; ++row) {
    std::string want(80, ' ');
    if (row >= 3 && row <= 8)
      want.replace(2, std::string(entries[row - 3]).size(), entries[row - 3]);
    EXPECT_EQ(run.screen().RowText(row), want) << "row " << row << "\n" << run.screen().Dump();
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = run.screen().At(row, column);
      // A blank's foreground cannot be seen, so it is left unchecked; the background must be 0 in
      // every cell.
      if (cell.character != ' ') {
        EXPECT_EQ(cell.foreground, 3) << row << "," << column;
      }
      EXPECT_EQ(cell.background, 0);
    }
  }
}

TEST(Menu, LowerAndUpperCaseChooseAndEverythingElseIsIgnored) {
  struct Case {
    std::vector<KeyText> keys;
    char choice;
    int keys_read;
  };
  const auto C = [](char c) { return KeyText::Char(static_cast<unsigned char>(c)); };
  const Case cases[] = {
      {{C('a')}, 'A', 1},
      {{C('f')}, 'F', 1},
      {{C('D')}, 'D', 1},
      {{kEscape, C('\r'), C(' '), C('5'), C('g'), C('Z'), C('z'), C('c')}, 'C', 8},
      {{KeyText::Extended(72), KeyText::Extended(80), C('\0'), C('e')}, 'E', 4},
      {{C('`'), C('{'), C('@'), C('G'), C('B')}, 'B', 5},  // the neighbours of a to f
  };
  for (const auto& c : cases) {
    SimulatedShow run;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      // Keys come ten ticks apart, so the time at which the menu returns tells which key it took:
      // 'c' as the eighth key means tick 80.
      run.console.PressAt(Ticks(static_cast<std::int64_t>(10 * (i + 1))), c.keys[i]);
    }
    // It also lets a menu that missed the right key return, with the wrong time, instead of
    // waiting with nothing left to read.
    run.console.PressAt(Ticks(1000), C('a'));  // would be read if a key were skipped
    Menu(run.show);
    EXPECT_EQ(run.show.MenuChoice, c.choice);
    EXPECT_EQ(run.console.Now(), Ticks(10 * c.keys_read));
    ExpectMenu(run);
  }
}

// One key does two jobs: it ends the hold and stays queued for the menu, which therefore has no
// wait of its own.
TEST(StartUp, KeyDuringTheHoldIsTakenByTheMenuAtOnce) {
  SimulatedShow run(45296.0);
  run.console.PressAtSeconds(1.0, KeyText::Char('e'));
  StartUp(run.show);
  EXPECT_EQ(run.show.MenuChoice, 'E');
  EXPECT_NEAR(run.console.NowSeconds(), 1.0, 0.002);
}

// Both keys are already queued when the hold begins, so neither cuts it short. It lasts its 91
// ticks, about five seconds, and the menu then passes over 'x' and takes 'b'.
TEST(StartUp, KeysTypedDuringTheFillWaitForTheFullHold) {
  SimulatedShow run(45296.0);
  run.console.PressAt(0, KeyText::Char('x'));
  run.console.PressAt(0, KeyText::Char('b'));
  StartUp(run.show);
  EXPECT_EQ(run.show.MenuChoice, 'B');
  EXPECT_EQ(run.console.Now(), Ticks(91));
}

TEST(StartUp, SeedsFromTheTimeOfDayToTheHundredth) {
  // Within one second the seed still differs: the reading has hundredths.
  std::set<std::uint32_t> states;
  for (const double start : {45296.0, 45296.25, 45296.5, 45296.75}) {
    SimulatedShow run(start);
    run.console.PressAt(Ticks(91), KeyText::Char('a'));
    StartUp(run.show);
    Random mirror;
    mirror.Seed(TimeOfDayAtTick(TickOfDayAt(start)));
    // Equal states after exactly 1920 draws also show that nothing else in the start-up draws from
    // the generator.
    for (int draw = 0; draw < 480 * 4; ++draw) mirror.Next();  // the intro's fill
    EXPECT_EQ(run.console.random().state(), mirror.state()) << start;
    states.insert(mirror.state());
  }
  EXPECT_EQ(states.size(), 4u);
}

TEST(StartUp, SeedsFromTheTimeOfDay) {
  SimulatedShow a(45296.0), b(45296.0), c(50000.0);
  for (auto* run : {&a, &b, &c}) {
    run->console.PressAt(Ticks(91), KeyText::Char('a'));
    StartUp(run->show);
  }
  EXPECT_EQ(a.show.LetterSlots, b.show.LetterSlots);
  EXPECT_EQ(a.console.random().state(), b.console.random().state());
  EXPECT_NE(a.console.random().state(), c.console.random().state());
  // The menu is what stands after the start.
  ExpectMenu(a);
}

// A show run through its mode until Escape, or until `polls` key checks have gone by.
struct RunRecord {
  Screen screen;
  std::uint64_t random_state;
  SimulatedConsole::Subticks ended_at;
  std::int64_t polls;
  int status;  // -1 when the poll limit stopped it
};

template <class Start>
RunRecord RunThrough(Start&& start, std::int64_t polls) {
  // The show lives only as long as this call, so the record takes its own copy of the screen and
  // the counts.
  SimulatedShow run(45296.0);
  // The second limit, about ten virtual minutes, ends a run that stops checking for keys and so
  // would not reach the poll limit.
  run.console.SetLimits(polls, Ticks(18 * 600));
  int status = -1;
  try {
    start(run);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const SimulationLimit&) {
  }
  return {run.screen(), run.console.random().state(), run.console.Now(), run.console.Polls(),
          status};
}

TEST(PresetChoice, RunsExactlyAsTheKeyPressedAtTheMenu) {
  for (const char key : {'a', 'B', 'c', 'd', 'E', 'f'}) {
    const RunRecord pressed = RunThrough(
        [&](SimulatedShow& run) {
          // Pressed just as the hold ends, the key neither shortens the hold nor keeps the menu
          // waiting, so both runs enter the mode at the same tick.
          run.console.PressAt(Ticks(SleepTicks(5)), KeyText::Char(static_cast<unsigned char>(key)));
          RunShow(run.show);
        },
        40);
    const RunRecord preset = RunThrough([&](SimulatedShow& run) { RunShow(run.show, key); }, 40);
    EXPECT_EQ(preset.screen.Dump(), pressed.screen.Dump()) << key;
    // Whole cells are compared here, and counted, to give one message for a key instead of one for
    // each differing cell.
    int colour_differences = 0;
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        colour_differences += preset.screen.At(row, column) != pressed.screen.At(row, column);
    EXPECT_EQ(colour_differences, 0) << key;
    EXPECT_EQ(preset.random_state, pressed.random_state) << key;
    EXPECT_EQ(preset.ended_at, pressed.ended_at) << key;
    EXPECT_EQ(preset.polls, pressed.polls) << key;
    EXPECT_EQ(preset.status, -1) << key << ": the show runs on until a key ends it";
  }
}

TEST(PresetChoice, TheMenuIsDrawnAndKeysTypedMeanwhileStayQueued) {
  SimulatedShow run(45296.0);
  run.console.PressAt(0, KeyText::Char('a'));  // during the fill: waits, the hold runs in full
  run.console.PressAt(Ticks(95), KeyText::Char('b'));
  StartUp(run.show, 'e');
  EXPECT_EQ(run.show.MenuChoice, 'E');
  EXPECT_EQ(run.console.Now(), Ticks(91)) << "the menu reads no key";
  // The 'b' is due at tick 95, after the return at 91, so the one key in the queue is the 'a'.
  EXPECT_EQ(run.console.QueuedKeys(), 1) << "the key typed in the fill waits for the show";
  ExpectMenu(run);
}

TEST(PresetChoice, EscapeTypedDuringTheIntroEndsTheShowAtItsFirstKeyCheck) {
  for (const char key : {'A', 'B', 'C', 'D', 'E', 'F'}) {
    SimulatedShow run(45296.0);
    run.console.PressAtSeconds(1.0, kEscape);  // cuts the hold short, as any key does
    const int status = run.RunToEnd([&] { RunShow(run.show, key); });
    EXPECT_EQ(status, 0) << key;
    // The count covers the whole run, so the hold and the preset menu must add no key check before
    // the mode's own first one, which finds the Escape still queued.
    EXPECT_EQ(run.console.Polls(), 1) << key;
    EXPECT_EQ(run.show.MenuChoice, key);
  }
}

}  // namespace
}  // namespace dnasaver
