#include "console/screen.h"

#include <algorithm>
#include <cstring>

namespace dnasaver {

Screen::Screen() {
  for (auto& row : cells_) row.fill(Cell{});
}

void Screen::BlankRow(int row) { cells_[row - 1].fill(Cell{' ', foreground_, background_}); }

// A flat-out show clears the screen hundreds of times a second: one row is filled
// cell by cell and copied whole into the others.
void Screen::ClearScreen() {
  BlankRow(1);
  for (auto row = cells_.begin() + 1; row != cells_.end(); ++row) *row = cells_[0];
  row_ = 1;
  column_ = 1;
  ++version_;
}

void Screen::SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    throw IllegalFunctionCall();
  }
  foreground_ = static_cast<std::uint8_t>(foreground);
  background_ = static_cast<std::uint8_t>(background);
}

void Screen::Locate(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) throw IllegalFunctionCall();
  row_ = row;
  column_ = column;
}

// A line end on row 24 or 25 scrolls rows 1 to 24 up by one; row 25 never moves.
void Screen::LineEnd() {
  if (row_ < kScrollRows) {
    ++row_;
  } else {
    std::memmove(&cells_[0], &cells_[1], sizeof(cells_[0]) * (kScrollRows - 1));
    BlankRow(kScrollRows);
    row_ = kScrollRows;
    ++scrolls_;
  }
  column_ = 1;
  ++version_;
}

void Screen::Put(std::string_view text) {
  if (text.empty()) return;
  // A text that does not fit in what is left of the row starts on the next one,
  // unless it already starts at column 1.
  const auto left = static_cast<std::size_t>(kPastEnd - column_);
  if (column_ != 1 && text.size() > left) LineEnd();
  for (const char c : text) {
    if (column_ == kPastEnd) LineEnd();
    cells_[row_ - 1][column_ - 1] = Cell{static_cast<std::uint8_t>(c), foreground_, background_};
    ++column_;
  }
  ++version_;
}

void Screen::PutLine(std::string_view text) {
  Put(text);
  LineEnd();
}

std::string Screen::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int column = 1; column <= kColumns; ++column) {
    text[column - 1] = static_cast<char>(At(row, column).character);
  }
  return text;
}

std::string Screen::Dump() const {
  std::string dump;
  for (int row = 1; row <= kRows; ++row) {
    std::string line = RowText(row);
    dump += std::to_string(100 + row).substr(1) + "|" + line + "|\n";
  }
  return dump;
}

}  // namespace dnasaver
