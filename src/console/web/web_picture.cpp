/*
 * Keeps an RGBA copy of the text screen up to date by redrawing just the cells whose look changed.
 * Update compares each cell's look with the one last drawn there, and DrawCellRgba copies a
 * changed cell from a small cache of ready tiles, which DrawTile fills on a miss. The rectangle
 * returned tells the caller which pixels changed.
 */
#include "console/web/web_picture.h"

#include <algorithm>
#include <cstring>

namespace dnasaver {

namespace {

// A pixel as the canvas takes it, whatever the byte order of the machine.
std::uint32_t CanvasPixel(const Rgb& colour) {
  const std::uint8_t bytes[4] = {colour.red, colour.green, colour.blue, 255};
  std::uint32_t pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

}  // namespace

// As DrawCell draws it, but in the canvas's pixels: the copy through RGB doubled
// the work.
void WebPicture::DrawTile(Tile& tile, const Cell& cell, BlinkPhase phase) const {
  // Foregrounds from 16 up blink: 20 is colour 4 blinking, painted in the background colour while
  // the phase is off.
  const bool blinking = cell.foreground >= 16;
  const std::uint32_t background = CanvasPixel(kVgaPalette[cell.background & 15]);
  const std::uint32_t foreground =
      blinking && phase == BlinkPhase::kOff ? background : CanvasPixel(kVgaPalette[cell.foreground & 15]);
  const VgaFont::Glyph& glyph = font_[cell.character];
  const bool repeat = RepeatsEighthColumn(cell.character);
  for (std::size_t y = 0; y < kCellHeight; ++y) {
    const unsigned bits = glyph[y];
    std::uint32_t* line = &tile.pixels[y * kCellWidth];
    for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80u >> x)) != 0 ? foreground : background;
    line[8] = repeat && (bits & 1u) != 0 ? foreground : background;
  }
}

// The look says everything the cell's pixels depend on, so a tile of that look is
// the cell as it is drawn.
void WebPicture::DrawCellRgba(int row, int column, std::uint32_t look, const Cell& cell, BlinkPhase phase) {
  // The product wraps at 32 bits and its top 9 bits pick one of 512 tiles, so look 1 lands in tile
  // 316. Looks that share a tile overwrite each other, hence the check of the stored look.
  Tile& tile = tiles_[(look * 2654435761u) >> (32 - kTileBits)];
  if (tile.look != look) {
    DrawTile(tile, cell, phase);
    tile.look = look;
  }
  const std::size_t left = static_cast<std::size_t>(column - 1) * kCellWidth;
  const std::size_t top = static_cast<std::size_t>(row - 1) * kCellHeight;
  for (std::size_t y = 0; y < kCellHeight; ++y) {
    std::memcpy(&rgba_[((top + y) * kPictureWidth + left) * 4], &tile.pixels[y * kCellWidth],
                kCellWidth * sizeof(std::uint32_t));
  }
}

WebPicture::WebPicture(const VgaFont& font)
    : font_(font),
      looks_(font),
      rgba_(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4, 0),
      tiles_(std::size_t{1} << kTileBits) {}

PixelRect WebPicture::Update(const Screen& screen, BlinkPhase phase) {
  const bool new_phase = phase != phase_;
  phase_ = phase;
  // On an unchanged screen a new phase matters just when the last full pass counted a visible
  // blink.
  if (!fresh_ && screen.Version() == version_ && (!new_phase || visible_blinks_ == 0)) return {};
  version_ = screen.Version();
  int top = kRows + 1, bottom = 0, left = kColumns + 1, right = 0, blinks = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      std::uint32_t& drawn = drawn_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      if (looks_.BlinksVisibly(cell)) ++blinks;
      const std::uint32_t look = looks_.Of(cell, phase);
      // On the first pass drawn_ holds zeros that were never drawn, so a match there proves
      // nothing.
      if (!fresh_ && drawn == look) continue;
      drawn = look;
      DrawCellRgba(row, column, look, cell, phase);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  fresh_ = false;
  visible_blinks_ = blinks;
  if (bottom == 0) return {};
  // Rows and columns count from 1: row 2, columns 3 to 5 give x 18, y 16, width 27, height 16.
  return {(left - 1) * kCellWidth, (top - 1) * kCellHeight, (right - left + 1) * kCellWidth,
          (bottom - top + 1) * kCellHeight};
}

}  // namespace dnasaver
