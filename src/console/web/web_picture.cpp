/*
 * Keeps an RGBA copy of the text screen, redrawing only cells whose look has changed. Update
 * compares each look with the one in drawn_, has DrawCell paint the RGB picture, then copies that
 * cell's pixels across. The rectangle returned bounds all redrawn cells, so it may take in
 * unchanged ones.
 */
#include "console/web/web_picture.h"

#include <algorithm>

namespace dnasaver {

// Filling with 255 sets alpha for good: Update writes only the three colour bytes.
WebPicture::WebPicture(const VgaFont& font)
    : font_(font), looks_(font), rgba_(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4, 255) {}

PixelRect WebPicture::Update(const Screen& screen, BlinkPhase phase) {
  const bool new_phase = phase != phase_;
  phase_ = phase;
  if (!fresh_ && screen.Version() == version_ && (!new_phase || visible_blinks_ == 0)) return {};
  version_ = screen.Version();
  int top = kRows + 1, bottom = 0, left = kColumns + 1, right = 0, blinks = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      std::uint32_t& drawn = drawn_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      // Counted before the skip below, so that blinking cells left undrawn still count.
      if (looks_.BlinksVisibly(cell)) ++blinks;
      const std::uint32_t look = looks_.Of(cell, phase);
      if (!fresh_ && drawn == look) continue;
      drawn = look;
      DrawCell(rgb_, row, column, cell, font_, phase);
      const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
      for (int y = y0; y < y0 + kCellHeight; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kPictureWidth + static_cast<std::size_t>(x0);
        const std::uint8_t* from = &rgb_.pixels[at * 3];
        std::uint8_t* to = &rgba_[at * 4];
        for (int x = 0; x < kCellWidth; ++x, from += 3, to += 4) {
          to[0] = from[0];
          to[1] = from[1];
          to[2] = from[2];
        }
      }
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  fresh_ = false;
  visible_blinks_ = blinks;
  // No cell was drawn if bottom is still 0, since rows count from 1.
  if (bottom == 0) return {};
  // Redrawn cells at row 2, columns 3 and 5, give x 18, y 16, width 27, height 16.
  return {(left - 1) * kCellWidth, (top - 1) * kCellHeight, (right - left + 1) * kCellWidth,
          (bottom - top + 1) * kCellHeight};
}

}  // namespace dnasaver
