/*
 * Turns text cells into RGB pixels. DrawScreen makes a fresh picture and passes each cell to
 * DrawCell, which writes only that cell's own 9 by 16 block, so single cells can also be redrawn
 * in any order. CellLooks scans the font once, so that later look-ups need not read glyphs.
 */
#include "console/vga/vga_picture.h"

#include <algorithm>

namespace dnasaver {

// Even phases counted from the start are on: 300 ms is past one phase of about 228.6 ms, so off.
BlinkPhase BlinkPhaseAt(std::int64_t ns_since_start) {
  return (ns_since_start / kBlinkPhaseNs) % 2 == 0 ? BlinkPhase::kOn : BlinkPhase::kOff;
}

CellLooks::CellLooks(const VgaFont& font) {
  for (int character = 0; character < 256; ++character) {
    const VgaFont::Glyph& glyph = font[static_cast<std::uint8_t>(character)];
    blank_[static_cast<std::size_t>(character)] =
        std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t bits) { return bits == 0; });
  }
}

void DrawCell(RgbPicture& picture, int row, int column, const Cell& cell, const VgaFont& font,
              BlinkPhase phase) {
  const bool blinking = cell.foreground >= 16;
  const Rgb background = kVgaPalette[cell.background & 15];
  const Rgb foreground =
      blinking && phase == BlinkPhase::kOff ? background : kVgaPalette[cell.foreground & 15];
  const VgaFont::Glyph& glyph = font[cell.character];
  const bool repeat = RepeatsEighthColumn(cell.character);
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  for (int y = 0; y < kCellHeight; ++y) {
    const unsigned bits = glyph[static_cast<std::size_t>(y)];
    // Three bytes a pixel: row 2, column 3 starts at (16 * 720 + 18) * 3 = 34614 in a full-screen
    // picture.
    std::uint8_t* out =
        &picture.pixels[static_cast<std::size_t>(((top + y) * picture.width + left) * 3)];
    for (int x = 0; x < kCellWidth; ++x) {
      // Bit 7 is the leftmost pixel; the ninth column can only repeat bit 0.
      const bool lit = x < 8 ? (bits & (0x80u >> x)) != 0 : repeat && (bits & 1u) != 0;
      const Rgb& colour = lit ? foreground : background;
      *out++ = colour.red;
      *out++ = colour.green;
      *out++ = colour.blue;
    }
  }
}

RgbPicture DrawScreen(const Screen& screen, const VgaFont& font, BlinkPhase phase) {
  RgbPicture picture(kPictureWidth, kPictureHeight);
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      DrawCell(picture, row, column, screen.At(row, column), font, phase);
  return picture;
}

}  // namespace dnasaver
