// What the page's canvas shows: the text screen drawn by the VGA renderer, kept as
// RGBA pixels the canvas takes as they are, cell by cell as the screen changes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_picture.h"

namespace dnasaver {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

class WebPicture {
 public:
  explicit WebPicture(const VgaFont& font);

  // Draws the cells that look different in `phase` from what was drawn; gives the
  // pixels they cover (empty when none did).
  PixelRect Update(const Screen& screen, BlinkPhase phase);
  // Whether a cell that can be seen blinks: only then does a new phase need a frame.
  bool HasVisibleBlink() const { return visible_blinks_ > 0; }

  // 720 by 400 pixels, red, green, blue and alpha (always opaque), rows top to bottom.
  const std::uint8_t* Rgba() const { return rgba_.data(); }

 private:
  // A cell's pixels for each look drawn lately: a flat-out show draws most of the
  // screen every frame, from a few looks over and over.
  struct Tile {
    std::uint32_t look = ~0u;  // no look
    std::array<std::uint32_t, kCellWidth * kCellHeight> pixels{};
  };
  static constexpr int kTileBits = 9;

  void DrawTile(Tile& tile, const Cell& cell, BlinkPhase phase) const;
  void DrawCellRgba(int row, int column, std::uint32_t look, const Cell& cell, BlinkPhase phase);

  const VgaFont& font_;
  CellLooks looks_;
  std::vector<std::uint8_t> rgba_;
  std::vector<Tile> tiles_;
  std::array<std::array<std::uint32_t, kColumns>, kRows> drawn_{};  // the looks drawn
  bool fresh_ = true;
  std::uint64_t version_ = 0;
  BlinkPhase phase_ = BlinkPhase::kOn;
  int visible_blinks_ = 0;
};

}  // namespace dnasaver
