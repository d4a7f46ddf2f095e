#include "console/vga/vga_icon.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace dnasaver {

namespace {
// Three rows of cells; the middle one holds DNA between base letters, in the colours
// of the intro: the fill 7 on 0, D in 1, N in 4, A in 10.
constexpr int kIconRows = 3;
constexpr std::string_view kLettersAbove = "GATTACA";
constexpr std::string_view kLettersBelow = "CTGACGT";
constexpr std::string_view kLettersAround = "TG   CT";
constexpr std::uint8_t kFillColour = 7;
constexpr std::uint8_t kDnaColours[] = {1, 4, 10};
}  // namespace

RgbPicture DrawIcon(int size, const VgaFont& font) {
  if (size < 48) throw std::invalid_argument("an icon of fewer than 48 pixels");
  // Whole pixels only: a glyph scaled by a fraction loses its strokes.
  const int scale = size / (kIconRows * kCellHeight);
  // An odd number of columns, so that DNA has as many letters on either side.
  int columns = std::min<int>(static_cast<int>(kLettersAbove.size()), size / (kCellWidth * scale));
  if (columns % 2 == 0) --columns;
  RgbPicture cells(columns * kCellWidth, kIconRows * kCellHeight);
  // The rows are cut to `columns` about their middle, so DNA stays in the centre.
  const std::size_t first = (kLettersAbove.size() - static_cast<std::size_t>(columns)) / 2;
  for (int column = 1; column <= columns; ++column) {
    const std::size_t at = first + static_cast<std::size_t>(column - 1);
    const int from_middle = column - (columns + 1) / 2;
    Cell cell{static_cast<std::uint8_t>(kLettersAbove[at]), kFillColour, 0};
    DrawCell(cells, 1, column, cell, font);
    if (from_middle >= -1 && from_middle <= 1) {
      cell = {static_cast<std::uint8_t>("DNA"[from_middle + 1]), kDnaColours[from_middle + 1], 0};
    } else {
      cell.character = static_cast<std::uint8_t>(kLettersAround[at]);
    }
    DrawCell(cells, 2, column, cell, font);
    cell = {static_cast<std::uint8_t>(kLettersBelow[at]), kFillColour, 0};
    DrawCell(cells, 3, column, cell, font);
  }

  RgbPicture icon(size, size);  // black
  const int left = (size - cells.width * scale) / 2;
  const int top = (size - cells.height * scale) / 2;
  for (int y = 0; y < cells.height * scale; ++y) {
    std::uint8_t* out = &icon.pixels[static_cast<std::size_t>(((top + y) * size + left) * 3)];
    const std::uint8_t* row = &cells.pixels[static_cast<std::size_t>(y / scale * cells.width * 3)];
    for (int x = 0; x < cells.width * scale; ++x, out += 3)
      std::memcpy(out, row + static_cast<std::size_t>(x / scale * 3), 3);
  }
  return icon;
}

}  // namespace dnasaver
