/*
 * Checks the three modes that write a running stream of letters: plain, with random pauses, and
 * with a tone per new letter. Mirror replays the generator's draws from a copy taken after the
 * menu choice and before the mode runs, and gathers the letters, tones and sleeps they lead to.
 * The mode then runs until a scheduled Escape, and ExpectStream lays the gathered letters out as
 * the 80-column screen they should leave. The number of mirrored rounds has to match the poll that
 * takes Escape, since each round makes one key check.
 */
#include "modes/letter_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/intro_menu.h"
#include "show/openings.h"
#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;
using testing::Ticks;

// The letters the next `rounds` rounds write, worked out from a copy of the generator.
struct Mirror {
  Random random;
  std::array<char, 4> slots;
  std::string letters;
  std::vector<int> frequencies;
  std::vector<int> sleeps;

  void Round(bool pause_number) {
    // The pause number is drawn ahead of the picks, and not at all in the modes without pauses; an
    // extra draw would shift the picks that follow.
    int p = pause_number ? random.Below(500) : 0;
    int picks[4];
    for (int& pick : picks) pick = random.Below(5);
    for (int s = 0; s < 4; ++s) {
      // A pick of 0 keeps the slot's letter and adds no tone. Otherwise 1 to 4 index past the
      // leading NUL: pick 3 gives T and 1300 - 300 = 1000.
      if (picks[s] != 0) {
        slots[s] = "\0ACTG"[picks[s]];
        frequencies.push_back(1300 - 100 * picks[s]);
      }
    }
    if (p >= 1 && p <= 3) sleeps.push_back(p);
    for (char slot : slots) letters += slot;
  }
};

// The stream as it must stand: the opening's five rows, then the letters from row 6,
// scrolled so that the last row written is row 24 once they pass it.
void ExpectStream(const SimulatedShow& run, const std::string& letters) {
  std::string sheet;
  sheet += std::string(80, ' ');
  sheet += std::string(80, ' ');
  sheet += "  Loading data...      " + std::string(57, ' ');
  sheet += "  For Human Helixomarventis...      " + std::string(44, ' ');
  const std::string label = run.show.MenuChoice == 'B'   ? "RANDOM!"
                            : run.show.MenuChoice == 'C' ? "SOUND!"
                                                         : "FAST!";
  sheet += "  " + label + std::string(78 - label.size(), ' ');
  sheet += letters;
  // The last row may be part full, so the count rounds up. After 1000 rounds the sheet has 400 +
  // 4000 characters, which is 55 rows, and the screen shows it from row index 31 on.
  const std::size_t rows = (sheet.size() + 79) / 80;
  sheet.resize(rows * 80, ' ');
  const std::size_t first = rows > 24 ? rows - 24 : 0;
  for (int row = 1; row <= 24; ++row) {
    const std::size_t at = (first + static_cast<std::size_t>(row - 1)) * 80;
    const std::string want = at < sheet.size() ? sheet.substr(at, 80) : std::string(80, ' ');
    ASSERT_EQ(run.screen().RowText(row), want) << "row " << row << "\n" << run.screen().Dump();
  }
  EXPECT_EQ(run.screen().RowText(25), std::string(80, ' '));
}

TEST(FastMode, StreamRunsOnFromTheIntroSlotsAtRow6InColour3UntilEscape) {
  SimulatedShow run(45296.0);
  run.StartUpChoosing('a');
  Mirror mirror{run.console.random(), run.show.LetterSlots, {}, {}, {}};
  for (int round = 0; round < 1000; ++round) mirror.Round(false);
  run.console.PressAtPoll(1000, kEscape);
  const int status = run.RunToEnd([&] { FastMode(run.show); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.console.Polls(), 1000);
  ExpectStream(run, mirror.letters);
  EXPECT_EQ(run.screen().At(24, 80).foreground, 3);
  // 4000 letters fill exactly 50 rows, so the cursor rests past column 80 and the screen has not
  // yet scrolled for another row.
  EXPECT_EQ(run.screen().CursorColumn(), kPastEnd);
}

TEST(FastMode, FirstRoundWritesAnIntroLetterAgainForAZeroPick) {
  SimulatedShow run(45296.0);
  run.StartUpChoosing('A');
  const auto intro_slots = run.show.LetterSlots;
  run.console.PressAtPoll(1, kEscape);
  // Copied before the mode runs, so the four draws below are the picks of its first round.
  Random next = run.console.random();
  run.RunToEnd([&] { FastMode(run.show); });
  std::string first_round = run.screen().RowText(6).substr(0, 4);
  for (int s = 0; s < 4; ++s) {
    if (next.Below(5) == 0) {
      EXPECT_EQ(first_round[static_cast<std::size_t>(s)], intro_slots[s]) << s;
    }
  }
}

TEST(FastMode, EscapeBehindOtherKeysEndsOnceTheyHaveBeenTaken) {
  SimulatedShow run(45296.0);
  run.StartUpChoosing('a');
  for (unsigned char c : {'x', 'q', '\r'}) run.console.PressAtPoll(10, KeyText::Char(c));
  run.console.PressAtPoll(10, KeyText::Extended(72));
  run.console.PressAtPoll(10, kEscape);
  run.RunToEnd([&] { FastMode(run.show); });
  // One key is taken per poll: the five keys waiting from poll 10 are used up by polls 10 to 14,
  // Escape last.
  EXPECT_EQ(run.console.Polls(), 14);
  EXPECT_EQ(run.console.QueuedKeys(), 0);
}

TEST(RandomMode, PauseStep) {
  struct Case {
    int p;
    std::vector<int> sleeps;
  };
  // 4 is the first number past the sleeping range and 499 the largest that Below(500) gives.
  const Case cases[] = {{0, {}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {}}, {5, {}}, {499, {}}};
  for (const auto& c : cases) {
    SimulatedShow run;
    std::vector<int> sleeps;
    run.console.OnSleep([&](int s) { sleeps.push_back(s); });
    RandomPause(run.show, c.p);
    EXPECT_EQ(sleeps, c.sleeps) << "p = " << c.p;
    EXPECT_EQ(run.console.Now(), c.sleeps.empty() ? 0 : Ticks(SleepTicks(c.p))) << "p = " << c.p;
  }
}

// The virtual time at which the chosen mode's loop begins.
SimulatedConsole::Subticks OpeningEnds(double time_of_day, char key) {
  // A second show with the same start is run just to the end of the opening, because the mode
  // under test goes from opening to loop in one call.
  SimulatedShow probe(time_of_day);
  probe.StartUpChoosing(key);
  ModeOpening(probe.show, key);
  return probe.console.Now();
}

TEST(RandomMode, PauseNumberComesFirstAndSleepsComeBetweenUpdateAndWrite) {
  const auto opened = OpeningEnds(45296.0, 'B');
  SimulatedShow run(45296.0);
  run.StartUpChoosing('b');
  Mirror mirror{run.console.random(), run.show.LetterSlots, {}, {}, {}};
  int rounds = 0;
  while (mirror.sleeps.size() < 3) {  // up to the third sleeping round, its letters written
    mirror.Round(true);
    ++rounds;
  }
  run.console.PressAtPoll(rounds, kEscape);
  std::vector<int> sleeps;
  std::vector<std::string> held;
  run.console.OnSleep([&](int s) {
    sleeps.push_back(s);
    // Taken as a sleep starts; the last copy is compared below with the final screen, which also
    // holds that round's letters.
    held.push_back(run.screen().Dump());
  });
  run.RunToEnd([&] { RandomMode(run.show); });

  ASSERT_EQ(sleeps.size(), 2 + mirror.sleeps.size());  // the opening's two, then the loop's
  EXPECT_EQ(std::vector<int>(sleeps.begin() + 2, sleeps.end()), mirror.sleeps);
  ExpectStream(run, mirror.letters);
  EXPECT_EQ(run.console.random().state(), mirror.random.state());
  std::int64_t slept = 0;
  for (int s : mirror.sleeps) slept += Ticks(SleepTicks(s));
  // The rounds themselves take no virtual time, so the clock moves by the sleeps alone.
  EXPECT_EQ(run.console.Now(), opened + slept);
  // The sleeping round's letters appear only after the sleep.
  EXPECT_NE(held.back(), run.screen().Dump());
}

TEST(RandomMode, KeyCutsASleepShortAndEscapeEndsAfterThatRoundsLetters) {
  const auto opened = OpeningEnds(45296.0, 'B');
  SimulatedShow run(45296.0);
  run.StartUpChoosing('b');
  Mirror mirror{run.console.random(), run.show.LetterSlots, {}, {}, {}};
  int rounds = 0;
  while (mirror.sleeps.empty()) {
    mirror.Round(true);
    ++rounds;
  }
  // The clock stands at the opening's end until the first sleep, so the key polls of the rounds
  // before it cannot see this Escape.
  run.console.PressAt(opened + Ticks(5), kEscape);  // during the first sleep
  const int status = run.RunToEnd([&] { RandomMode(run.show); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.console.Now(), opened + Ticks(5));
  EXPECT_EQ(run.console.Polls(), rounds);
  ExpectStream(run, mirror.letters);
}

TEST(SoundMode, ATonePerSlotThatTakesALetterInSlotOrderBackToBack) {
  const auto opened = OpeningEnds(45296.0, 'C');
  SimulatedShow run(45296.0);
  run.StartUpChoosing('c');

  Mirror mirror{run.console.random(), run.show.LetterSlots, {}, {}, {}};
  for (int round = 0; round < 300; ++round) mirror.Round(false);
  run.console.PressAtPoll(300, kEscape);
  run.RunToEnd([&] { SoundMode(run.show); });

  const auto& tones = run.console.Tones();
  ASSERT_EQ(tones.size(), mirror.frequencies.size());
  // 300 rounds fill 1200 slots, and four picks in five are not zero, so about 960 tones are
  // likely.
  ASSERT_GT(tones.size(), 900u);
  ASSERT_LT(tones.size(), 1200u) << "zero picks sound nothing";
  for (std::size_t i = 0; i < tones.size(); ++i) {
    ASSERT_EQ(tones[i].frequency, mirror.frequencies[i]) << i;
    ASSERT_EQ(tones[i].length, 66) << i;
    ASSERT_EQ(tones[i].start, opened + 66 * static_cast<std::int64_t>(i)) << "no gap before " << i;
  }
  // The show waited for every tone but the last, which EndProgram cut short.
  EXPECT_EQ(run.console.Now(), tones.back().start);
  EXPECT_EQ(run.console.ToneStoppedAt(), tones.back().start);
  ExpectStream(run, mirror.letters);
}

}  // namespace
}  // namespace dnasaver
