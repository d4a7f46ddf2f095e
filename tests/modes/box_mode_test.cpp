/*
 * Checks the framed credits box: its text table, where one drawn box lands, and the timed loop
 * that shows box after box until Escape. PlanBox repeats the mode's random draws on a copy of the
 * console's generator, so a test knows the placement without asking the show, and ExpectBox turns
 * that placement into the cells the screen must hold. The copy has to be taken before the show
 * draws, or the two sequences part.
 */
#include "modes/box_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/intro_menu.h"
#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;
using testing::Ticks;

TEST(CreditsBox, EightFramedRowsOf25WithCentredTexts) {
  const std::string top = "\xC9" + std::string(23, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(23, '\xCD') + "\xBC";
  EXPECT_EQ(CreditsBox[0], top);
  EXPECT_EQ(CreditsBox[7], bottom);
  EXPECT_EQ(CreditsBox[1], "\xBA     QUENTARBLOOMS     \xBA");
  for (std::size_t r = 1; r <= 6; ++r) {
    const std::string row(CreditsBox[r]);
    ASSERT_EQ(row.size(), 25u) << r;
    EXPECT_EQ(row.front(), '\xBA');
    EXPECT_EQ(row.back(), '\xBA');
    const std::string inner = row.substr(1, 23);
    const auto first = inner.find_first_not_of(' ');
    const auto last = inner.find_last_not_of(' ');
    ASSERT_NE(first, std::string::npos) << r;
    // Both margins count spaces within the 23 inner characters; an odd space left over goes to the
    // right. Row 1 has first = 5 and last = 17, so 5 on each side.
    const auto left = first, right = 22 - last;
    EXPECT_TRUE(left == right || left + 1 == right) << "row " << r << " is not centred: " << inner;
    for (char c : inner) EXPECT_TRUE(c >= 32 && c < 127) << r;
  }
}

struct BoxDraw {
  int column, row, colour, redraws;
};

// All three numbers are drawn again after a zero column or row, colour included, so the copy uses
// up as many draws as the show. The count starts at -1 because the first pass is no redraw.
BoxDraw PlanBox(Random& random) {
  BoxDraw draw{0, 0, 0, -1};
  do {
    draw.column = random.Below(79);
    draw.row = random.Below(16);
    draw.colour = random.Below(17);
    ++draw.redraws;
  } while (draw.column == 0 || draw.row == 0);
  return draw;
}

// Where box row r must stand: in place up to column 56, else at column 1 one row lower.
void ExpectBox(const Screen& screen, const BoxDraw& d) {
  // A box is 25 wide, so from column 56 it ends at 56 + 24 = 80, the last column; from 57 it would
  // need column 81.
  const bool fits = d.column <= 56;
  const int column = fits ? d.column : 1;
  const int top = fits ? d.row : d.row + 1;
  for (int r = 0; r < 8; ++r) {
    for (int i = 0; i < 25; ++i) {
      const Cell& cell = screen.At(top + r, column + i);
      ASSERT_EQ(cell.character,
                static_cast<unsigned char>(
                    CreditsBox[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)]))
          << "box at " << d.row << "," << d.column << " row " << r << "\n"
          << screen.Dump();
      ASSERT_EQ(cell.foreground, d.colour);
      ASSERT_EQ(cell.background, 0);
    }
  }
  // Nothing else is written.
  int written = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int c = 1; c <= 80; ++c) written += screen.At(row, c).character != ' ';
  }
  int box_cells = 0;
  for (const auto& line : CreditsBox) {
    for (char c : line) box_cells += c != ' ';
  }
  // The box's own cells matched above, so equal counts of non-blank cells leave no room for a
  // stray character elsewhere.
  EXPECT_EQ(written, box_cells);
}

TEST(BoxMode, BoxesStandWhereDrawnOrAtColumn1OneRowLowerWhenTheyDoNotFit) {
  // Column 56, column 57, a redraw, the last row and the last column drawn.
  bool saw[5] = {false, false, false, false, false};
  int invisible = 0;
  auto all_seen = [&] { return saw[0] && saw[1] && saw[2] && saw[3] && saw[4] && invisible > 0; };
  for (int seed = 0; seed < 5000 && !all_seen(); ++seed) {
    SimulatedShow run;
    run.console.SeedRandom(seed);
    Random mirror = run.console.random();
    const BoxDraw draw = PlanBox(mirror);
    DrawCreditsBox(run.show);
    ASSERT_EQ(run.console.random().state(), mirror.state());
    ExpectBox(run.screen(), draw);
    saw[0] |= draw.column == 56;
    saw[1] |= draw.column == 57;
    saw[2] |= draw.redraws > 0;
    saw[3] |= draw.row == 15;
    saw[4] |= draw.column == 78;
    invisible += draw.colour == 0 || draw.colour == 16;
  }
  EXPECT_TRUE(all_seen()) << "the cases worth having were met among the seeds";
}

TEST(BoxMode, HoldsTwoSecondsClearsAndEndsOnEscapeDuringAHold) {
  SimulatedShow run(70000.0);
  run.StartUpChoosing('f');
  // The menu highlight takes 18 ticks and the opening 36 before the first box appears.
  const auto opened = run.console.Now() + Ticks(18 + 36);
  Random mirror = run.console.random();
  const BoxDraw first = PlanBox(mirror);

  std::vector<Screen> held;
  run.console.OnSleep([&](int) { held.push_back(run.screen()); });
  run.console.PressAt(opened + Ticks(36) + Ticks(3), KeyText::Char(' '));  // second box: dropped
  // Counted from the opening's end, the first box holds until 36, the space ends the second at 39,
  // the third runs to 75, and Escape comes 10 ticks into the fourth, at 85.
  run.console.PressAt(opened + Ticks(36 + 3 + 36 + 10), kEscape);          // fourth box
  const int status = run.RunToEnd([&] { BoxMode(run.show); });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(held.size(), 2u + 4u);
  EXPECT_EQ(run.console.Now(), opened + Ticks(36 + 3 + 36 + 10))
      << "the second box's hold was cut short by the space, the fourth by Escape";
  EXPECT_EQ(run.console.Polls(), 4);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.screen().RowText(row), std::string(80, ' '));

  // The first box is drawn over the opening, whose label shows wherever the box leaves it.
  const Screen& first_hold = held[2];
  // The label fills columns 1 to 13 of row 1. A box moved to column 1 starts on row 2 or lower, so
  // only one drawn in place can cover it.
  const bool label_covered = first.row == 1 && first.column <= 13;
  if (!label_covered) {
    EXPECT_EQ(first_hold.RowText(1).substr(0, 13), "QUENTARBLOOM!");
  }
  for (int r = 0; r < 8; ++r) {
    const int row = first.column <= 56 ? first.row + r : first.row + 1 + r;
    const int column = first.column <= 56 ? first.column : 1;
    EXPECT_EQ(first_hold.RowText(row).substr(static_cast<std::size_t>(column - 1), 25),
              CreditsBox[static_cast<std::size_t>(r)]);
  }
}

}  // namespace
}  // namespace dnasaver
