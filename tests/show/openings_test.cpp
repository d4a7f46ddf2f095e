#include "show/openings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/intro_menu.h"
#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;
using testing::Ticks;

struct OpeningCase {
  char key;
  int entry_row;
  std::string label;
  int label_row;
  int label_column;
  int cursor_row;
  std::vector<int> sleeps;
};

class Openings : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(Openings, HighlightClearTypedLinesLabelAndTheCursorLeftForTheMode) {
  const OpeningCase& c = GetParam();
  SimulatedShow run(30000.0);
  run.console.PressAt(0, KeyText::Char(static_cast<unsigned char>(c.key)));
  Menu(run.show);
  std::vector<int> sleeps;
  std::vector<Screen> held;
  run.console.OnSleep([&](int seconds) {
    sleeps.push_back(seconds);
    held.push_back(run.screen());
  });
  ModeOpening(run.show, c.key);

  ASSERT_EQ(sleeps, c.sleeps);
  // For the first second the menu shows the chosen entry lit, the others as they were.
  const Screen& lit = held[0];
  for (int row = 3; row <= 8; ++row) {
    EXPECT_EQ(lit.At(row, 3).foreground, row == c.entry_row ? 11 : 3) << "row " << row;
    EXPECT_EQ(lit.At(row, 4).character, '.') << lit.Dump();
  }
  EXPECT_EQ(lit.At(c.entry_row, 3).character, c.key);

  std::vector<std::string> want(26, std::string(80, ' '));
  const bool typed = c.label_row == 5;
  if (typed) {
    want[3].replace(2, 21, "Loading data...      ");
    want[4].replace(2, 34, "For Human Helixomarventis...      ");
  }
  want[static_cast<std::size_t>(c.label_row)].replace(static_cast<std::size_t>(c.label_column - 1),
                                                      c.label.size(), c.label);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(run.screen().RowText(row), want[static_cast<std::size_t>(row)])
        << "row " << row << "\n"
        << run.screen().Dump();
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = run.screen().At(row, column);
      if (cell.character != ' ') {
        EXPECT_EQ(cell.foreground, 3) << row << "," << column;
      }
      EXPECT_EQ(cell.background, 0);
    }
  }
  EXPECT_EQ(run.screen().CursorRow(), c.cursor_row);
  EXPECT_EQ(run.screen().CursorColumn(), 1);
  EXPECT_EQ(run.screen().Foreground(), 3);
  EXPECT_EQ(run.screen().Background(), 0);
  if (typed) {
    EXPECT_EQ(held[1].RowText(5), want[5]) << "the label stands during the last pause";
  }

  // One second lit, the typed lines at 0.1 s a character or a little more, the pause.
  const double typing = typed ? 55 * 0.1 : 0.0;
  const double pauses = c.sleeps.size() > 1 ? SleepTicks(2) * kTickSeconds : 0.0;
  EXPECT_GE(run.console.NowSeconds(), SleepTicks(1) * kTickSeconds + typing + pauses);
  EXPECT_LE(run.console.Now(),
            Ticks(18 + (typed ? 55 * 3 : 0)) + (c.sleeps.size() > 1 ? Ticks(36) : 0));
}

INSTANTIATE_TEST_SUITE_P(Keys, Openings,
                         ::testing::Values(OpeningCase{'A', 3, "FAST!", 5, 3, 6, {1, 2}},
                                           OpeningCase{'B', 4, "RANDOM!", 5, 3, 6, {1, 2}},
                                           OpeningCase{'C', 5, "SOUND!", 5, 3, 6, {1, 2}},
                                           OpeningCase{'D', 6, "FAST!", 1, 1, 2, {1}},
                                           OpeningCase{'E', 7, "SLEEP!", 1, 1, 2, {1, 2}},
                                           OpeningCase{'F', 8, "QUENTARBLOOM!", 1, 1, 2, {1, 2}}),
                         [](const auto& info) { return std::string(1, info.param.key); });

TEST(Openings, KeysDuringTypingWaitAndAKeyCutsThePauseShort) {
  SimulatedShow run;
  run.console.PressAt(0, KeyText::Char('a'));
  Menu(run.show);
  const auto start = run.console.Now();
  run.console.PressAtSeconds(2.0, KeyText::Char('x'));  // while the lines are typed
  run.console.PressAtSeconds(8.5, kEscape);             // during the two-second pause
  ModeOpening(run.show, 'A');
  EXPECT_NEAR(run.console.NowSeconds() - start * kSubtickSeconds, 8.5, 0.002);
  EXPECT_EQ(run.console.PollKey(), KeyText::Char('x'));
  EXPECT_EQ(run.console.PollKey(), kEscape);
}

TEST(TypeLine, PlacesEachCharacterByItsOwnLocate) {
  SimulatedShow run;
  TypeLine(run.show, 7.0f, 10.0f, "abc", 0.0f);
  EXPECT_EQ(run.screen().RowText(7).substr(9, 4), "abc ");
  EXPECT_EQ(run.screen().CursorRow(), 8);
  EXPECT_EQ(run.screen().CursorColumn(), 1);
  EXPECT_EQ(run.console.Now(), Ticks(3)) << "one further reading a character for no delay";

  TypeLine(run.show, 9.0f, 9.0f, "", 5.0f);
  EXPECT_EQ(run.console.Now(), Ticks(3)) << "an empty text writes nothing and waits not at all";
}

TEST(TypeLine, HalvesRoundToTheEvenNeighbour) {
  SimulatedShow run;
  // Row 2.5 is row 2; columns 1.5 and 2.5 both round to 2, so 'y' lands on 'x'.
  TypeLine(run.show, 2.5f, 1.5f, "xyz", 0.0f);
  EXPECT_EQ(run.screen().RowText(2).substr(0, 5), " y z ") << run.screen().Dump();
  TypeLine(run.show, 3.5f, 1.0f, "q", 0.0f);
  EXPECT_EQ(run.screen().At(4, 1).character, 'q');
}

TEST(TypeLine, ColumnIsSummedExactly) {
  // 0.50000006 plus 2 is 2.50000006, which rounds to column 3; summed in single
  // precision it would become 2.5 and round to column 2.
  SimulatedShow run;
  TypeLine(run.show, 3.0f, 0.50000006f, "abcd", 0.0f);
  EXPECT_EQ(run.screen().RowText(3).substr(0, 5), "abcd ") << run.screen().Dump();
}

TEST(TypeLine, APositionOffTheScreenIsAnIllegalFunctionCall) {
  SimulatedShow run;
  EXPECT_THROW(TypeLine(run.show, 3.0f, 0.4f, "ab", 0.0f), IllegalFunctionCall);
  EXPECT_THROW(TypeLine(run.show, 3.0f, 79.0f, "abc", 0.0f), IllegalFunctionCall);
  EXPECT_EQ(run.screen().At(3, 80).character, 'b') << "the characters before it were written";
}

// Against a model of the rule: the wait ends on the first reading that is at least
// the start plus the seconds, the sum taken in double precision. So it never lasts
// less than the time asked, rounded up to clock steps: 0.1 s is two ticks, or three
// where the hundredths fall short.
TEST(WaitSeconds, EndsOnTheFirstReadingAtLeastTheExactTarget) {
  struct Case {
    double start_of_run;  // seconds since midnight
    float seconds;
    std::int64_t ticks;  // from each of this many ticks into the run
  };
  const Case cases[] = {
      {0.0, 0.1f, 60000}, {0.0, 0.05f, 60000}, {0.0, 0.98f, 60000},
      {1000.0, 0.1f, 400}, {5000.0, 1.0f, 1},
  };
  for (const Case& c : cases) {
    const std::int64_t first_tick = TickOfDayAt(c.start_of_run);
    for (std::int64_t tick = 0; tick < c.ticks; ++tick) {
      SimulatedShow run(c.start_of_run);
      run.console.Elapse(Ticks(tick));
      WaitSeconds(run.show, c.seconds);
      const double target = static_cast<double>(TimeOfDayAtTick(first_tick + tick)) + c.seconds;
      std::int64_t end = tick + 1;
      while (static_cast<double>(TimeOfDayAtTick(first_tick + end)) < target) ++end;
      ASSERT_EQ(run.console.Now(), Ticks(end)) << c.seconds << " s from tick " << tick << " of "
                                               << c.start_of_run;
      const std::int64_t took = end - tick;
      ASSERT_GE(static_cast<double>(took) * kTickSeconds, c.seconds - 1e-3)
          << "shorter than asked from tick " << tick;
      if (c.seconds == 0.1f) {
        ASSERT_TRUE(took == 2 || took == 3) << "from tick " << tick;
      }
    }
  }
}

TEST(WaitSeconds, AReadingEqualToTheTargetEndsIt) {
  // From midnight the readings are 0, 0.05, 0.11 ...: waiting for exactly the
  // second reading's value ends on it.
  for (const std::int64_t ticks : {1, 2, 18}) {
    SimulatedShow run(0.0);
    WaitSeconds(run.show, TimeOfDayAtTick(ticks));
    EXPECT_EQ(run.console.Now(), Ticks(ticks)) << TimeOfDayAtTick(ticks);
  }
}

TEST(WaitSeconds, ZeroOrLessReturnsAfterOneFurtherReading) {
  for (float seconds : {0.0f, -3.0f}) {
    SimulatedShow run(200.0);
    WaitSeconds(run.show, seconds);
    EXPECT_EQ(run.console.Now(), Ticks(1)) << seconds;
  }
}

TEST(WaitSeconds, AcrossMidnightEndsAfterAboutTheTimeAsked) {
  struct Case {
    double start_of_run;  // seconds since midnight
    float seconds;
    std::int64_t min_ticks, max_ticks;
  };
  const Case cases[] = {
      {86399.9, 0.1f, 2, 3},
      {86399.95, 0.1f, 2, 3},
      {86399.5, 1.0f, 18, 20},
      {86399.0, 2.0f, 36, 38},
  };
  for (const auto& c : cases) {
    SimulatedShow run(c.start_of_run);
    run.console.SetLimits(1000, Ticks(1000));  // a hang shows as a limit, not a stuck test
    WaitSeconds(run.show, c.seconds);
    EXPECT_GE(run.console.Now(), Ticks(c.min_ticks)) << c.start_of_run;
    EXPECT_LE(run.console.Now(), Ticks(c.max_ticks)) << c.start_of_run;
  }
}

}  // namespace
}  // namespace dnasaver
