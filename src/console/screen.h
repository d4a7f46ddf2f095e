// The text screen: 80 by 25 character cells, the colour pair in force, the cursor,
// and the write rules that carry text from cell to cell and scroll rows 1 to 24.
// This model is the picture; a real terminal only shows it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dnasaver {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kScrollRows = 24;  // row 25 lies outside the scrolling area
inline constexpr int kPastEnd = kColumns + 1;

// Ends the program: a row, column or colour outside its range.
class IllegalFunctionCall : public std::runtime_error {
 public:
  IllegalFunctionCall() : std::runtime_error("Illegal function call") {}
};

// Foreground 0 to 15 are the PC's text colours; 16 to 31 are the same, blinking.
struct Cell {
  std::uint8_t character = ' ';  // code page 437
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  void ClearScreen();
  void SetColour(int foreground, int background);
  void Locate(int row, int column);
  void Put(std::string_view text);
  void PutLine(std::string_view text);

  // Rows and columns count from 1.
  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }  // kPastEnd after a write into column 80
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  // Grows with every change, so a renderer can tell an unchanged picture at a glance.
  std::uint64_t Version() const { return version_; }
  // How many times rows 1 to 24 have moved up, so that a renderer can move what it
  // shows the same way.
  std::uint64_t Scrolls() const { return scrolls_; }

  std::string RowText(int row) const;
  // The characters of all 25 rows, one line each, for test failure messages.
  std::string Dump() const;

 private:
  void LineEnd();
  void BlankRow(int row);

  std::array<std::array<Cell, kColumns>, kRows> cells_;
  int row_ = 1;
  int column_ = 1;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  std::uint64_t version_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace dnasaver
