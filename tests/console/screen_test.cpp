/*
 * Drives a Screen through cursor moves, colour changes and writes, then reads back its cells,
 * cursor and scroll count to pin down text placement on a grid of 25 rows by 80 columns. Rows 1 to
 * 24 scroll together, while row 25 stays put. A write into column 80 leaves the cursor past the
 * end of its row, and the move to the next row waits for more output. The placement cases run as
 * one table through a single parameterised test, each on its own cleared screen; the remaining
 * tests cover the starting state, filling and scrolling, colours and refused arguments.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dnasaver {
namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(Screen, StartsBlankInLightGreyOnBlackAtHome) {
  Screen screen;
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.Foreground(), 7);
  EXPECT_EQ(screen.Background(), 0);
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 7, 0}));
}

// Each row is filled with its own letter, row 1 with 'a' and row 24 with 'x', so a row's letter
// tells where it came from after a scroll.
TEST(Screen, FullScrollingAreaFillsWithoutScrollAndTheNextLetterScrolls) {
  Screen screen;
  screen.ClearScreen();
  for (int i = 0; i < 24 * 80; ++i)
    screen.Put(std::string(1, static_cast<char>('a' + (i / 80) % 26)));
  EXPECT_EQ(screen.RowText(1), Repeat('a', 80)) << screen.Dump();
  EXPECT_EQ(screen.RowText(24), Repeat('x', 80)) << screen.Dump();
  EXPECT_EQ(screen.CursorRow(), 24);
  // The 1920th character fills row 24, column 80, yet nothing scrolls: the cursor stays on row 24
  // in the past-the-end state. Scrolling at this point would lose row 1 before any further text
  // needed the room.
  EXPECT_EQ(screen.CursorColumn(), kPastEnd);
  EXPECT_EQ(screen.Scrolls(), 0u);

  // The pending move happens first and scrolls rows 1 to 24 up by one, and only then is the letter
  // written at column 1 of the emptied row 24. That leaves the cursor at column 2.
  screen.Put("Z");
  EXPECT_EQ(screen.Scrolls(), 1u);
  EXPECT_EQ(screen.RowText(1), Repeat('b', 80)) << "row 1 scrolled away\n" << screen.Dump();
  EXPECT_EQ(screen.RowText(23), Repeat('x', 80));
  EXPECT_EQ(screen.RowText(24), "Z" + Repeat(' ', 79));
  EXPECT_EQ(screen.RowText(25), Repeat(' ', 80)) << "row 25 never scrolls";
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 2);
}

// One row of the placement table: the writes to make, then what must hold once all of them, and
// any scroll they cause, are done. Rows and columns count from 1.
struct WriteCase {
  const char* name;
  std::function<void(Screen&)> writes;
  int row;  // where `text` must stand
  int column;
  // Only as many cells as this text has are compared, so a trailing space in it demands that the
  // cell after the word is blank.
  std::string text;
  int cursor_row;
  int cursor_column;
};

class WriteRules : public ::testing::TestWithParam<WriteCase> {};

// Checks both the text and the cursor, since a write can look right and still leave the next one
// starting in the wrong place.
TEST_P(WriteRules, PlaceTextAndCursor) {
  const WriteCase& c = GetParam();
  Screen screen;
  screen.ClearScreen();
  c.writes(screen);
  EXPECT_EQ(screen.RowText(c.row).substr(static_cast<std::size_t>(c.column - 1), c.text.size()),
            c.text)
      << screen.Dump();
  EXPECT_EQ(screen.CursorRow(), c.cursor_row);
  EXPECT_EQ(screen.CursorColumn(), c.cursor_column);
}

// Twenty-five letters, so column 56 is the last start that fits: 56 + 24 = 80. From column 57 the
// last letter would need column 81.
const std::string k25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";

// Mode D's longest word where it does not fit on row 23, with text above it.
void LongWordFromRow23(Screen& s) {
  s.Locate(1, 1);
  s.Put("top");
  s.Locate(12, 40);
  s.Put("mid");
  s.SetColour(14, 0);
  // The word has 20 letters and would end at column 62 + 19 = 81, one too far. It moves whole to
  // row 24, and its line end then scrolls: the word ends on row 23, "mid" goes from row 12 to 11
  // and "top" leaves the screen.
  s.Locate(23, 62);
  s.PutLine("Deoxyrilonucleicacid");
}

// The last argument names each test after its case, so the names must be unique and hold only
// characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Cases, WriteRules,
                         ::testing::Values(WriteCase{"FitsExactlyToColumn80",
                                                     [](Screen& s) {
                                                       s.Locate(3, 56);
                                                       s.Put(k25);
                                                     },
                                                     3, 56, k25, 3, kPastEnd},
                                           WriteCase{"OneTooFarStartsNextRow",
                                                     [](Screen& s) {
                                                       s.Locate(3, 57);
                                                       s.Put(k25);
                                                     },
                                                     4, 1, k25, 4, 26},
                                           WriteCase{"LeftOfTheFitNothingOnOldRow",
                                                     [](Screen& s) {
                                                       // The same writes as the case before, but looking at
                                                       // the row left behind: columns 57 to 80 must be 24
                                                       // blanks, so no part of the text was written before
                                                       // it moved.
                                                       s.Locate(3, 57);
                                                       s.Put(k25);
                                                     },
                                                     3, 57, Repeat(' ', 24), 4, 26},
                                           WriteCase{"LineEndAfterColumn80MovesOneRowOnly",
                                                     [](Screen& s) {
                                                       // The text ends in column 80, and the line end uses
                                                       // up the pending move instead of adding a second
                                                       // one, so "x" stands on row 4 and not on row 5.
                                                       s.Locate(3, 56);
                                                       s.PutLine(k25);
                                                       s.Put("x");
                                                     },
                                                     4, 1, "x", 4, 2},
                                           WriteCase{"PastEndCharacterGoesToNextRow",
                                                     [](Screen& s) {
                                                       s.Locate(7, 80);
                                                       s.Put("a");
                                                       s.Put("b");
                                                     },
                                                     8, 1, "b", 8, 2},
                                           WriteCase{"TextAtColumn1LongerThanARowWraps",
                                                     [](Screen& s) {
                                                       // No row can hold 81 characters, so text already at
                                                       // column 1 is split: 80 on row 2 and one on row 3.
                                                       s.Locate(2, 1);
                                                       s.Put(Repeat('q', 81));
                                                     },
                                                     3, 1, "q ", 3, 2},
                                           WriteCase{"EmptyTextDoesNothingEvenPastTheEnd",
                                                     [](Screen& s) {
                                                       s.Locate(5, 80);
                                                       s.Put("a");
                                                       s.Put("");
                                                     },
                                                     5, 80, "a", 5, kPastEnd},
                                           WriteCase{
                                               "WordNotFittingOnRow23LandsOn24AndItsLineEndScrolls",
                                               [](Screen& s) {
                                                 // Seven letters from column 75 would end at 81, so
                                                 // the word goes to row 24, and its line end scrolls
                                                 // it back up to row 23.
                                                 s.Locate(23, 75);
                                                 s.PutLine("Thynine");
                                               },
                                               23, 1, "Thynine ", 24, 1},
                                           WriteCase{"LongWordFromRow23ScrollsEveryRowUp",
                                                     LongWordFromRow23, 11, 40, "mid", 24, 1},
                                           WriteCase{"LongWordFromRow23ScrollsRow1Away",
                                                     LongWordFromRow23, 1, 1, "   ", 24, 1},
                                           WriteCase{"LongWordFromRow23StandsWholeOnTheNextRow",
                                                     LongWordFromRow23, 23, 1,
                                                     "Deoxyrilonucleicacid ", 24, 1},
                                           WriteCase{"LineEndOnRow25ScrollsAndGoesToRow24",
                                                     [](Screen& s) {
                                                       // A line end on row 25 scrolls the area above it,
                                                       // which takes "old" from row 24 to 23, and the
                                                       // cursor goes to row 24.
                                                       s.Locate(24, 1);
                                                       s.Put("old");
                                                       s.Locate(25, 1);
                                                       s.PutLine("low");
                                                     },
                                                     23, 1, "old", 24, 1},
                                           WriteCase{"Row25KeepsItsTextThroughTheScroll",
                                                     [](Screen& s) {
                                                       s.Locate(25, 1);
                                                       s.PutLine("low");
                                                     },
                                                     25, 1, "low", 24, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Screen, ColoursBelongToTheCellsWrittenAndBlanksUseThePairInForce) {
  Screen screen;
  screen.SetColour(14, 0);
  // Row 24 is the bottom of the scrolling area, so the next line end here must scroll.
  screen.Locate(24, 1);
  screen.Put("y");
  screen.SetColour(20, 3);  // later writes only
  EXPECT_EQ(screen.At(24, 1), (Cell{'y', 14, 0}));

  screen.PutLine("");  // an empty text still ends the line: row 24 scrolls
  EXPECT_EQ(screen.At(23, 1), (Cell{'y', 14, 0}));
  EXPECT_EQ(screen.At(24, 1), (Cell{' ', 20, 3})) << "the new row is blank in the pair in force";

  screen.ClearScreen();
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 20, 3}));
  // Row 25 takes no part in scrolling, so its new colours show that the clear reaches it too.
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 20, 3}));
}

TEST(Screen, OutOfRangeIsAnIllegalFunctionCall) {
  struct Bad {
    std::function<void(Screen&)> call;
  };
  // Each call breaks one limit by a single step and keeps the other argument valid: rows run from
  // 1 to 25, columns from 1 to 80, foregrounds from 0 to 31 and backgrounds from 0 to 15.
  const Bad bad[] = {
      {[](Screen& s) { s.Locate(0, 1); }},     {[](Screen& s) { s.Locate(26, 1); }},
      {[](Screen& s) { s.Locate(1, 0); }},     {[](Screen& s) { s.Locate(1, 81); }},
      {[](Screen& s) { s.SetColour(32, 0); }}, {[](Screen& s) { s.SetColour(-1, 0); }},
      {[](Screen& s) { s.SetColour(0, 16); }}, {[](Screen& s) { s.SetColour(0, -1); }},
  };
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    Screen screen;
    EXPECT_THROW(bad[i].call(screen), IllegalFunctionCall) << "case " << i;
    EXPECT_EQ(screen.CursorRow(), 1) << "a refused call changes nothing, case " << i;
    // In the cases with a bad background the foreground, 0, is valid, so finding 7 here shows that
    // neither colour is stored unless both are accepted.
    EXPECT_EQ(screen.Foreground(), 7) << "case " << i;
  }
  Screen screen;
  EXPECT_NO_THROW(screen.Locate(25, 80));
  EXPECT_NO_THROW(screen.SetColour(31, 15));
  try {
    screen.Locate(0, 0);
  } catch (const IllegalFunctionCall& e) {
    EXPECT_STREQ(e.what(), "Illegal function call");
  }
}

}  // namespace
}  // namespace dnasaver
