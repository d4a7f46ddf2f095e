// What the window shows: the text screen drawn as a VGA draws it, straight into the
// window's own pixels at the window's scale, cell by cell as the cells change, and
// where that picture stands in a window of any size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_picture.h"

namespace dnasaver {

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

// Where the 720 by 400 picture goes in a window of `width` by `height` pixels: at
// the 4:3 shape of the monitors of the time (each picture row 1.35 times as tall as
// a column is wide), as large as fits, smaller than the picture if need be, centred
// on black bars.
PictureRect FitPicture(int width, int height);

// The window's pixels as the display takes them: `bytes_per_pixel` bytes a pixel
// (1 to 4), rows `pitch` bytes apart, and the display's values for the sixteen
// colours and for the bars' black.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int bytes_per_pixel = 4;
  std::array<std::uint32_t, 16> palette{};
  std::uint32_t black = 0;
};

class WindowPicture {
 public:
  explicit WindowPicture(const VgaFont& font);

  // Draws into new pixels from now on (a new window size, format or memory): clears
  // them to black, scales the glyphs to the new size, and has everything drawn again.
  void SetTarget(const PixelTarget& target);
  bool HasTarget() const { return target_.pixels != nullptr; }
  // Where the picture stands in the target.
  const PictureRect& Shown() const { return shown_; }

  // Draws the cells that look different from the last drawn in `phase`; returns
  // whether any did.
  bool Update(const Screen& screen, BlinkPhase phase);

  // The parts of the target drawn since the last call, as few rectangles as cover
  // them without much to spare; the whole target after SetTarget. Empty when
  // nothing was drawn.
  void TakeChanges(std::vector<PictureRect>& rects);

  // A line of text kept over the picture's bottom-left corner in bright white, as the
  // frame rate is shown; "" for none. It is drawn at once, and again whenever a cell
  // under it is; the cells under the old text are drawn again at once. Its pixels
  // join the changes TakeChanges gives, but Update's answer counts the cells alone.
  void SetOverlay(const std::string& text);
  // Where the text's pixels lie in the target: empty without a text or a target.
  const PictureRect& OverlayRect() const { return overlay_rect_; }

  // Whether a cell that can be seen blinks; only then does a new phase need a frame.
  // A blinking cell in its own background colour, or a blank glyph, cannot be seen.
  bool HasVisibleBlink() const { return visible_blinks_ > 0; }

 private:
  // How one cell column's window pixels take the nine picture columns of its cell:
  // which of them each pixel shows, and, scaled once per target, each distinct glyph
  // row as a mask a pixel, or as runs of pixels for wide cells.
  struct ColumnScale {
    std::vector<std::uint8_t> source;  // 0 to 8 per window pixel of the cell
    std::vector<std::uint32_t> masks;  // per distinct glyph row, all ones where lit
    std::array<int, 9> runs{};
  };
  void Scale();
  // Draws the cells of `row` marked in `cells`, in the looks drawn_ has for them.
  void DrawRow(int row, const std::array<bool, kColumns>& cells);
  template <int kBytes>
  void DrawRowIn(int row, const std::array<bool, kColumns>& cells);
  void PlaceOverlay();
  void DrawOverlay();
  void RedrawUnderOverlay();
  void MarkOverlayChanged();

  const VgaFont& font_;
  CellLooks looks_;
  // Each glyph row of each character as nine lit bits (the ninth column included),
  // numbered among the distinct ones the font has.
  std::vector<std::uint16_t> row_bits_;          // distinct rows
  std::array<std::uint16_t, 256 * 16> row_of_{};  // character * 16 + glyph row -> index

  PixelTarget target_;
  PictureRect shown_;
  std::array<int, kColumns + 1> column_start_{};  // window x of each cell column, from shown_.x
  std::array<int, kRows + 1> row_start_{};        // window y of each cell row, from shown_.y
  std::vector<std::uint8_t> glyph_row_;           // glyph row shown by each window row
  std::array<int, kColumns> scale_of_{};          // each cell column's ColumnScale
  std::vector<ColumnScale> scales_;

  static constexpr std::uint32_t kNotDrawn = 0xFFFFFFFF;
  std::array<std::array<std::uint32_t, kColumns>, kRows> drawn_{};
  std::array<std::array<bool, kColumns>, kRows> changed_{};
  bool any_changed_ = false;
  bool whole_changed_ = false;
  bool fresh_ = true;
  std::uint64_t version_ = 0;
  BlinkPhase phase_ = BlinkPhase::kOn;
  int visible_blinks_ = 0;

  std::string overlay_;
  PictureRect overlay_rect_;         // clipped to the picture
  int overlay_x_ = 0, overlay_y_ = 0;  // its first glyph's top left, before clipping
  int overlay_scale_ = 1;            // window pixels a font pixel, each way
  // The cells its pixels lie in: rows and columns from the first to before the last.
  int overlay_rows_[2] = {0, 0};
  int overlay_columns_[2] = {0, 0};
};

}  // namespace dnasaver
