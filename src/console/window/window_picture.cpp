/*
 * Keeps an RGB picture of the text screen current by redrawing only the cells that need it, and
 * works out where it stands in a window. Update compares the screen with the cells it drew last,
 * then leaves behind the span of picture rows touched and a count of visible blinking cells. The
 * next call uses that count to return early when the screen's version is unchanged.
 */
#include "console/window/window_picture.h"

#include <algorithm>
#include <cmath>

namespace dnasaver {

BlinkPhase BlinkPhaseAt(std::int64_t ns_since_start) {
  // A phase lasts 228,571,428 ns, so 300 ms falls in the second (off) and 500 ms in the third
  // (on).
  return (ns_since_start / kBlinkPhaseNs) % 2 == 0 ? BlinkPhase::kOn : BlinkPhase::kOff;
}

// The picture shown is 720 wide by 540 high at scale 1: its 400 rows stretched 1.35 times.
PictureRect FitPicture(int width, int height) {
  constexpr int kShownWidth = kPictureWidth;           // 720
  constexpr int kShownHeight = kPictureWidth * 3 / 4;  // 540
  PictureRect rect;
  if (width <= 0 || height <= 0) return rect;
  // Cross-multiplied in 64 bits, so large sizes cannot overflow. For 1920 by 1080, 1036800 exceeds
  // 777600: the height decides, giving 1440 by 1080 at x = 240.
  if (static_cast<std::int64_t>(width) * kShownHeight <=
      static_cast<std::int64_t>(height) * kShownWidth) {
    rect.width = width;  // the width decides
    rect.height = std::max(1, static_cast<int>(std::lround(width * 3.0 / 4.0)));
  } else {
    rect.height = height;
    rect.width = std::max(1, static_cast<int>(std::lround(height * 4.0 / 3.0)));
  }
  rect.width = std::min(rect.width, width);
  rect.height = std::min(rect.height, height);
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

WindowPicture::WindowPicture(const VgaFont& font) : font_(font) {}

bool WindowPicture::Blinks(const Cell& cell) const {
  // Foregrounds from 16 up blink in the colour of their low four bits: 20 on background 4 shows
  // nothing.
  if (cell.foreground < 16 || (cell.foreground & 15) == cell.background) return false;
  const VgaFont::Glyph& glyph = font_[cell.character];
  return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t bits) { return bits != 0; });
}

bool WindowPicture::Update(const Screen& screen, BlinkPhase phase) {
  // An empty range, top below bottom, which stays so if no cell is drawn.
  dirty_top_ = kPictureHeight;
  dirty_bottom_ = -1;
  const bool new_phase = phase != phase_;
  if (!fresh_ && screen.Version() == version_ && (!new_phase || visible_blinks_ == 0)) {
    phase_ = phase;
    return false;
  }
  phase_ = phase;
  version_ = screen.Version();
  int blinks = 0;
  for (int row = 1; row <= kRows; ++row) {
    auto& drawn_row = drawn_[static_cast<std::size_t>(row - 1)];
    bool row_changed = false;
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      Cell& drawn = drawn_row[static_cast<std::size_t>(column - 1)];
      const bool blinks_here = Blinks(cell);
      // Counted before the skip below, so that unchanged blinking cells stay in the total.
      blinks += blinks_here ? 1 : 0;
      // The stored cell does not record its phase, so a visible blinking cell is redrawn at each
      // flip though it compares equal.
      if (!fresh_ && drawn == cell && !(blinks_here && new_phase)) continue;
      DrawCell(picture_, row, column, cell, font_, phase);
      drawn = cell;
      row_changed = true;
    }
    if (row_changed) {
      dirty_top_ = std::min(dirty_top_, (row - 1) * kCellHeight);
      dirty_bottom_ = row * kCellHeight - 1;
    }
  }
  fresh_ = false;
  visible_blinks_ = blinks;
  return dirty_bottom_ >= 0;
}

}  // namespace dnasaver
