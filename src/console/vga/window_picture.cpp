/*
 * Turns the cells of a text screen into pixels in a caller's buffer, redrawing only what looks
 * different from last time. SetTarget comes first: it works out the scaling tables for the
 * buffer's size and marks every cell as not drawn. Update then compares each cell's look with the
 * one remembered in drawn_, stores the new one and draws the marked cells a row at a time. The
 * overlay text is painted over finished cells, so whatever repaints a cell beneath it must paint
 * the text again. Both leave marks in changed_, which TakeChanges turns into rectangles and
 * clears.
 */
#include "console/vga/window_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dnasaver {

// The picture shown is 720 wide by 540 high at scale 1: its 400 rows stretched 1.35 times.
PictureRect FitPicture(int width, int height) {
  constexpr int kShownWidth = kPictureWidth;           // 720
  constexpr int kShownHeight = kPictureWidth * 3 / 4;  // 540
  PictureRect rect;
  if (width <= 0 || height <= 0) return rect;
  // Multiplying crosswise compares the window's shape with 4:3 without rounding. A window of 1920
  // by 1080 gives 1036800 against 777600, so the height decides: the picture is 1440 by 1080 with
  // x at 240. One of 800 by 800 goes by its width: 800 by 600 with y at 100.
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
  // When the space left over is odd, the division rounds down and the right or bottom bar is the
  // wider by one pixel.
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

namespace {

// Cells wider than this many pixels are drawn as runs of pixels instead of through a
// mask a pixel: the masks would take too much memory for what they save.
constexpr int kMaskedWidth = 64;
// Changed cells this few columns apart go to the display in one rectangle: a pixel
// sent again costs less than another request.
constexpr int kJoinedGap = 3;

// The picture pixel that window pixel `i` of `shown` shows, nearest neighbour: the one
// under the window pixel's centre.
int SourceAt(int i, int shown, int picture) {
  // With 400 picture rows shown in 540, window rows 0 to 3 show picture rows 0, 1, 1 and 2. The
  // result never falls as `i` grows, which the start tables and the runs of wide cells rely on.
  return static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * picture) / (2LL * shown));
}

// Glyph-row bits with the ninth column: picture column k of a cell (0 to 8) is lit
// when bit (0x100 >> k) is set.
std::uint16_t NineColumns(int character, std::uint8_t bits) {
  // Glyph bits 0x81 become 0x103 for character 0xC4, whose eighth column is repeated, and 0x102
  // for a letter.
  const unsigned ninth = RepeatsEighthColumn(character) ? (bits & 1u) : 0u;
  return static_cast<std::uint16_t>((bits << 1) | ninth);
}

// Writes one pixel in the target's format. Copying the bytes lets `out` stand at any address; two
// and four bytes go out in the processor's own order, three always lowest first.
template <int kBytes>
inline void Store(std::uint8_t* out, std::uint32_t value) {
  if constexpr (kBytes == 4) {
    std::memcpy(out, &value, 4);
  } else if constexpr (kBytes == 2) {
    const auto narrow = static_cast<std::uint16_t>(value);
    std::memcpy(out, &narrow, 2);
  } else if constexpr (kBytes == 1) {
    *out = static_cast<std::uint8_t>(value);
  } else {  // three bytes, lowest first
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value >> 16);
  }
}

// Writes `count` equal pixels, none when it is zero. The four-byte case writes through a 32-bit
// pointer, so `out` must stand on a four-byte boundary, which asks the same of the target's memory
// and pitch.
template <int kBytes>
void Fill(std::uint8_t* out, int count, std::uint32_t value) {
  if constexpr (kBytes == 4) {
    auto* pixels = reinterpret_cast<std::uint32_t*>(out);
    std::fill_n(pixels, count, value);
  } else {
    for (int i = 0; i < count; ++i) Store<kBytes>(out + i * kBytes, value);
  }
}

// For callers that know the pixel size only at run time. The default stands for four bytes, since
// SetTarget lets through sizes 1 to 4 alone.
void FillAny(std::uint8_t* out, int count, std::uint32_t value, int bytes) {
  switch (bytes) {
    case 1: Fill<1>(out, count, value); break;
    case 2: Fill<2>(out, count, value); break;
    case 3: Fill<3>(out, count, value); break;
    default: Fill<4>(out, count, value); break;
  }
}

// Picks a colour per pixel without a branch: a mask of all ones turns the background into the
// foreground, and a zero mask leaves it. With foreground 0xFF and background 0x0F, `differ` is
// 0xF0, and 0x0F ^ 0xF0 gives 0xFF. A mask with only some bits set would mix the two colours.
template <int kBytes>
void Masked(std::uint8_t* out, const std::uint32_t* mask, int count, std::uint32_t foreground,
            std::uint32_t background) {
  const std::uint32_t differ = foreground ^ background;
  if constexpr (kBytes == 4) {
    // Four pixels at a time, in the processor's vector registers where it has them.
    using Four = std::uint32_t __attribute__((vector_size(16)));
    const Four differ4 = {differ, differ, differ, differ};
    const Four background4 = {background, background, background, background};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      Four lit;
      // The masks of a glyph row can begin at any multiple of the cell's width, so they are copied
      // in rather than read through a vector pointer, which would need 16-byte alignment.
      std::memcpy(&lit, mask + i, sizeof lit);
      const Four pixels = background4 ^ (differ4 & lit);
      std::memcpy(out + i * 4, &pixels, sizeof pixels);
    }
    auto* pixels = reinterpret_cast<std::uint32_t*>(out);
    // The up to three pixels left over: a cell 18 pixels wide takes four vector steps and then two
    // single pixels.
    for (; i < count; ++i) pixels[i] = background ^ (differ & mask[i]);
  } else {
    for (int i = 0; i < count; ++i) Store<kBytes>(out + i * kBytes, background ^ (differ & mask[i]));
  }
}

// Draws one glyph row as nine solid stretches, one for each picture column. In a picture 7200
// pixels wide each run is 10 pixels, and the nine together fill the 90 of the cell.
template <int kBytes>
void Runs(std::uint8_t* out, const std::array<int, 9>& runs, std::uint16_t bits,
          std::uint32_t foreground, std::uint32_t background) {
  for (int k = 0; k < 9; ++k) {
    const int count = runs[static_cast<std::size_t>(k)];
    Fill<kBytes>(out, count, (bits & (0x100u >> k)) != 0 ? foreground : background);
    out += count * kBytes;
  }
}

}  // namespace

// Numbers the distinct nine-bit rows of the font, so that Scale makes masks once for each distinct
// row instead of for all 4096. The font is kept by reference and must outlive this object.
WindowPicture::WindowPicture(const VgaFont& font) : font_(font), looks_(font) {
  for (int character = 0; character < 256; ++character) {
    const VgaFont::Glyph& glyph = font_[static_cast<std::uint8_t>(character)];
    for (int y = 0; y < kCellHeight; ++y) {
      const std::uint16_t bits = NineColumns(character, glyph[static_cast<std::size_t>(y)]);
      auto found = std::find(row_bits_.begin(), row_bits_.end(), bits);
      if (found == row_bits_.end()) found = row_bits_.insert(row_bits_.end(), bits);
      row_of_[static_cast<std::size_t>(character * kCellHeight + y)] =
          static_cast<std::uint16_t>(found - row_bits_.begin());
    }
  }
  // No look has the value kNotDrawn, the highest look being 0x1000F, so the first Update finds
  // every cell different.
  for (auto& row : drawn_) row.fill(kNotDrawn);
}

// Keeps the pointer and not the pixels: the memory must stay valid until another target is set. A
// target with no memory, no area or an unknown pixel size is replaced by an empty one, and
// HasTarget is then false.
void WindowPicture::SetTarget(const PixelTarget& target) {
  target_ = target;
  if (target_.pixels == nullptr || target_.width <= 0 || target_.height <= 0 ||
      target_.bytes_per_pixel < 1 || target_.bytes_per_pixel > 4) {
    target_ = PixelTarget{};
  }
  Scale();
  // Needs the tables Scale has just made. The text is only placed here: the next Update draws
  // every cell, finds those under the text among them, and then paints it.
  PlaceOverlay();
  for (int y = 0; y < target_.height; ++y) {
    std::uint8_t* line = target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch;
    switch (target_.bytes_per_pixel) {
      case 1: Fill<1>(line, target_.width, target_.black); break;
      case 2: Fill<2>(line, target_.width, target_.black); break;
      case 3: Fill<3>(line, target_.width, target_.black); break;
      default: Fill<4>(line, target_.width, target_.black); break;
    }
  }
  for (auto& row : drawn_) row.fill(kNotDrawn);
  for (auto& row : changed_) row.fill(false);
  any_changed_ = false;
  // The black bars belong to no cell, so marks on cells could not report them.
  whole_changed_ = HasTarget();
  // Takes the next Update past its early return, even if the screen's version is the one already
  // drawn.
  fresh_ = true;
}

void WindowPicture::Scale() {
  shown_ = FitPicture(target_.width, target_.height);
  const int width = shown_.width, height = shown_.height;
  // Starts that the loop does not reach stay at the right edge, which gives the last cell its end
  // and leaves cells beyond the last pixel empty. At a width of 360, window pixel 4 shows picture
  // column 9 and pixel 9 shows 19, so the first two cells are 4 and 5 pixels wide.
  column_start_.fill(width);
  column_start_[0] = 0;
  for (int x = 0, column = 0; x < width; ++x) {
    const int source = SourceAt(x, width, kPictureWidth);
    while (column < kColumns && source >= (column + 1) * kCellWidth) column_start_[++column] = x;
  }
  row_start_.fill(height);
  row_start_[0] = 0;
  glyph_row_.assign(static_cast<std::size_t>(height), 0);
  for (int y = 0, row = 0; y < height; ++y) {
    const int source = SourceAt(y, height, kPictureHeight);
    glyph_row_[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(source % kCellHeight);
    while (row < kRows && source >= (row + 1) * kCellHeight) row_start_[++row] = y;
  }
  // Cells whose pixels take the picture's columns alike share their scaled glyphs: at
  // most scale factors there are only a few kinds.
  scales_.clear();
  for (int column = 0; column < kColumns; ++column) {
    std::vector<std::uint8_t> source;
    for (int x = column_start_[column]; x < column_start_[column + 1]; ++x)
      source.push_back(
          static_cast<std::uint8_t>(SourceAt(x, width, kPictureWidth) - column * kCellWidth));
    // Compares the picture column shown by each pixel, not just the width: two cells of equal
    // width may still skip or repeat different columns.
    auto same = std::find_if(scales_.begin(), scales_.end(),
                             [&](const ColumnScale& scale) { return scale.source == source; });
    if (same == scales_.end()) {
      ColumnScale scale;
      scale.source = std::move(source);
      const int cell_width = static_cast<int>(scale.source.size());
      if (cell_width <= kMaskedWidth) {
        // Masks lie one glyph row after another, each as long as the cell is wide: with 18 pixels
        // a cell, row number 5 begins at 90. DrawRowIn finds them by the same sum.
        scale.masks.resize(row_bits_.size() * scale.source.size());
        std::size_t at = 0;
        for (const std::uint16_t bits : row_bits_)
          for (const std::uint8_t k : scale.source)
            scale.masks[at++] = (bits & (0x100u >> k)) != 0 ? 0xFFFFFFFFu : 0u;
      } else {
        // `masks` stays empty here, and that is how DrawRowIn knows to draw this cell by its runs.
        for (const std::uint8_t k : scale.source) ++scale.runs[k];
      }
      same = scales_.insert(scales_.end(), std::move(scale));
    }
    // An index, because scales_ may move its elements as it grows.
    scale_of_[static_cast<std::size_t>(column)] = static_cast<int>(same - scales_.begin());
  }
}

// A cell row is drawn a window row at a time, left to right through the cells to
// draw, and a window row that shows the same glyph rows as the one above is a copy of
// it: the pixels go out in the order the memory holds them.
template <int kBytes>
void WindowPicture::DrawRowIn(int row, const std::array<bool, kColumns>& cells) {
  const int top = row_start_[static_cast<std::size_t>(row)];
  const int bottom = row_start_[static_cast<std::size_t>(row) + 1];
  if (bottom <= top) return;  // a small window leaves some rows out
  // The runs of cells to draw, as window columns.
  std::array<std::pair<int, int>, kColumns> runs;
  std::size_t run_count = 0;
  for (int column = 0; column < kColumns; ++column) {
    if (!cells[static_cast<std::size_t>(column)]) continue;
    const int left = column_start_[static_cast<std::size_t>(column)];
    const int right = column_start_[static_cast<std::size_t>(column) + 1];
    // Neighbouring cells merge into one stretch, so a repeated window row takes few copies. A cell
    // of no width adds nothing to copy.
    if (run_count > 0 && runs[run_count - 1].second == left) {
      runs[run_count - 1].second = right;
    } else {
      runs[run_count++] = {left, right};
    }
  }
  // The looks come from drawn_, so the caller must have stored them first and must not mark a cell
  // still at kNotDrawn, whose bits would read as plain background in colour 15.
  const auto& looks = drawn_[static_cast<std::size_t>(row)];
  const std::ptrdiff_t pitch = target_.pitch;
  std::uint8_t* line = target_.pixels + (shown_.y + top) * pitch + shown_.x * kBytes;
  const std::uint8_t* previous = nullptr;
  int previous_row = -1;
  for (int y = top; y < bottom; ++y, line += pitch) {
    const int glyph_row = glyph_row_[static_cast<std::size_t>(y)];
    if (glyph_row == previous_row) {
      // Only the stretches just drawn are copied, so overlay pixels over unmarked cells are
      // neither moved nor overwritten. In a picture 1080 high, window rows 0 to 2 show one glyph
      // row: the first is drawn and two are copies.
      for (std::size_t i = 0; i < run_count; ++i) {
        const auto [left, right] = runs[i];
        std::memcpy(line + left * kBytes, previous + left * kBytes,
                    static_cast<std::size_t>(right - left) * kBytes);
      }
      continue;
    }
    for (int column = 0; column < kColumns; ++column) {
      if (!cells[static_cast<std::size_t>(column)]) continue;
      const int left = column_start_[static_cast<std::size_t>(column)];
      const int width = column_start_[static_cast<std::size_t>(column) + 1] - left;
      if (width <= 0) continue;
      std::uint8_t* out = line + left * kBytes;
      const std::uint32_t look = looks[static_cast<std::size_t>(column)];
      const std::uint32_t background = target_.palette[look & 15u];
      if ((look & kPlainLook) != 0) {
        Fill<kBytes>(out, width, background);
        continue;
      }
      const std::uint32_t foreground = target_.palette[(look >> 4) & 15u];
      // A look packs character, foreground and background: 'A' in colour 15 on colour 1 is 0x41F1,
      // and its rows begin at 0x41 * 16 = 1040 in row_of_.
      const std::size_t index = row_of_[((look >> 8) & 255u) * kCellHeight +
                                        static_cast<std::size_t>(glyph_row)];
      const ColumnScale& scale =
          scales_[static_cast<std::size_t>(scale_of_[static_cast<std::size_t>(column)])];
      if (!scale.masks.empty()) {
        Masked<kBytes>(out, &scale.masks[index * static_cast<std::size_t>(width)], width,
                       foreground, background);
      } else {  // wide cells
        Runs<kBytes>(out, scale.runs, row_bits_[index], foreground, background);
      }
    }
    previous = line;
    previous_row = glyph_row;
  }
}

// Chooses the pixel size once a row, so the loops over pixels are compiled for a fixed size.
void WindowPicture::DrawRow(int row, const std::array<bool, kColumns>& cells) {
  switch (target_.bytes_per_pixel) {
    case 1: DrawRowIn<1>(row, cells); break;
    case 2: DrawRowIn<2>(row, cells); break;
    case 3: DrawRowIn<3>(row, cells); break;
    default: DrawRowIn<4>(row, cells); break;
  }
}

bool WindowPicture::Update(const Screen& screen, BlinkPhase phase) {
  const bool new_phase = phase != phase_;
  // Skips the walk over the cells when nothing can look different. This relies on the screen's
  // version changing with its contents; a new phase matters only if the last walk counted a
  // visible blink.
  if (!HasTarget() ||
      (!fresh_ && screen.Version() == version_ && (!new_phase || visible_blinks_ == 0))) {
    phase_ = phase;
    return false;
  }
  phase_ = phase;
  version_ = screen.Version();
  fresh_ = false;
  int blinks = 0;
  bool drew = false, overlay_hit = false;
  for (int row = 0; row < kRows; ++row) {
    auto& drawn_row = drawn_[static_cast<std::size_t>(row)];
    auto& changed_row = changed_[static_cast<std::size_t>(row)];
    std::array<bool, kColumns> cells{};
    bool row_drawn = false;
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = screen.At(row + 1, column + 1);
      // Counted before unchanged cells are passed over, because the total must cover the whole
      // screen.
      if (looks_.BlinksVisibly(cell)) ++blinks;
      const std::uint32_t look = looks_.Of(cell, phase);
      std::uint32_t& drawn = drawn_row[static_cast<std::size_t>(column)];
      if (look == drawn) continue;
      drawn = look;
      cells[static_cast<std::size_t>(column)] = true;
      // `cells` holds for this call alone, while these marks gather over several Updates until
      // TakeChanges clears them.
      changed_row[static_cast<std::size_t>(column)] = true;
      row_drawn = true;
      overlay_hit = overlay_hit || (row >= overlay_rows_[0] && row < overlay_rows_[1] &&
                                    column >= overlay_columns_[0] && column < overlay_columns_[1]);
    }
    if (row_drawn) DrawRow(row, cells);
    drew = drew || row_drawn;
  }
  visible_blinks_ = blinks;
  any_changed_ = any_changed_ || drew;
  // Painted after all the rows, since the text can lie over two cell rows and the lower would
  // otherwise be drawn over it.
  if (overlay_hit) DrawOverlay();
  return drew;
}

// ---------------------------------------------------------------- the overlay
// Drawn in the VGA font a cell's width apart, with the margin the framework's
// programs leave, in whole font pixels: twice as large from a picture about twice
// the VGA screen's height.

void WindowPicture::SetOverlay(const std::string& text) {
  if (text == overlay_) return;
  // Must come before PlaceOverlay, which forgets where the old text stood.
  RedrawUnderOverlay();
  overlay_ = text;
  PlaceOverlay();
  DrawOverlay();
}

void WindowPicture::PlaceOverlay() {
  overlay_rect_ = PictureRect{};
  overlay_rows_[0] = overlay_rows_[1] = overlay_columns_[0] = overlay_columns_[1] = 0;
  if (overlay_.empty() || !HasTarget() || shown_.width <= 0 || shown_.height <= 0) return;
  // The height divided by 800, rounded to the nearest and at least 1: heights up to 1199 give 1,
  // 1200 gives 2 and 2000 gives 3.
  overlay_scale_ = std::max(1, (shown_.height + 400) / 800);
  const int margin = 10 * overlay_scale_;
  overlay_x_ = shown_.x + margin;
  overlay_y_ = shown_.y + shown_.height - margin - kCellHeight * overlay_scale_;
  const int width = static_cast<int>(overlay_.size()) * kCellWidth * overlay_scale_;
  const int left = std::max(overlay_x_, shown_.x);
  const int top = std::max(overlay_y_, shown_.y);
  const int right = std::min(overlay_x_ + width, shown_.x + shown_.width);
  const int bottom = std::min(overlay_y_ + kCellHeight * overlay_scale_, shown_.y + shown_.height);
  // With nothing left after clipping, the rectangle and cell ranges stay empty, so no cell counts
  // as lying under the text.
  if (right <= left || bottom <= top) return;
  overlay_rect_ = {left, top, right - left, bottom - top};
  // The cells whose pixels it touches.
  const auto first_and_end = [](const auto& starts, int count, int from, int to, int* range) {
    // Begins as an empty range, which it remains if no cell overlaps. In a picture 540 high the
    // text covers window rows 514 to 529; cell row 23 spans 497 to 517 and row 24 spans 518 to
    // 539, so the range becomes 23 to 25.
    range[0] = count;
    range[1] = 0;
    for (int i = 0; i < count; ++i) {
      if (starts[static_cast<std::size_t>(i) + 1] <= from || starts[static_cast<std::size_t>(i)] >= to)
        continue;
      range[0] = std::min(range[0], i);
      range[1] = i + 1;
    }
  };
  first_and_end(row_start_, kRows, top - shown_.y, bottom - shown_.y, overlay_rows_);
  first_and_end(column_start_, kColumns, left - shown_.x, right - shown_.x, overlay_columns_);
}

void WindowPicture::DrawOverlay() {
  if (overlay_rect_.width <= 0) return;
  const int scale = overlay_scale_;
  const int bytes = target_.bytes_per_pixel;
  const std::uint32_t white = target_.palette[15];
  const int right = overlay_rect_.x + overlay_rect_.width;
  const int bottom = overlay_rect_.y + overlay_rect_.height;
  for (std::size_t i = 0; i < overlay_.size(); ++i) {
    // The cast keeps characters above 127 from becoming negative indexes where char is signed.
    const VgaFont::Glyph& glyph = font_[static_cast<std::uint8_t>(overlay_[i])];
    const int glyph_x = overlay_x_ + static_cast<int>(i) * kCellWidth * scale;
    for (int glyph_row = 0; glyph_row < kCellHeight; ++glyph_row) {
      const unsigned bits = glyph[static_cast<std::size_t>(glyph_row)];
      const int y0 = std::max(overlay_y_ + glyph_row * scale, overlay_rect_.y);
      const int y1 = std::min(overlay_y_ + (glyph_row + 1) * scale, bottom);
      // Paints only lit pixels, so the cells show through around the letters. The ninth column is
      // left alone, even for line-drawing characters.
      for (int k = 0; k < 8; ++k) {
        if ((bits & (0x80u >> k)) == 0) continue;
        const int x0 = std::max(glyph_x + k * scale, overlay_rect_.x);
        const int x1 = std::min(glyph_x + (k + 1) * scale, right);
        for (int y = y0; y < y1 && x0 < x1; ++y)
          FillAny(target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch + x0 * bytes,
                  x1 - x0, white, bytes);
      }
    }
  }
  MarkOverlayChanged();
}

// The old text's cells as they were drawn last, before a new text goes over them.
void WindowPicture::RedrawUnderOverlay() {
  // Works from the remembered looks, so it needs no screen. Whole cells are redrawn, which wipes
  // out every pixel of the text within them.
  if (overlay_rect_.width <= 0) return;
  for (int row = overlay_rows_[0]; row < overlay_rows_[1]; ++row) {
    std::array<bool, kColumns> cells{};
    bool any = false;
    for (int column = overlay_columns_[0]; column < overlay_columns_[1]; ++column) {
      // One never drawn is drawn by the next Update anyway.
      const bool drawn = drawn_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != kNotDrawn;
      cells[static_cast<std::size_t>(column)] = drawn;
      any = any || drawn;
    }
    if (any) DrawRow(row, cells);
  }
  MarkOverlayChanged();
}

// Marks whole cells, so the text's pixels leave through the same rectangles as the cells'.
void WindowPicture::MarkOverlayChanged() {
  for (int row = overlay_rows_[0]; row < overlay_rows_[1]; ++row)
    for (int column = overlay_columns_[0]; column < overlay_columns_[1]; ++column)
      changed_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = true;
  any_changed_ = any_changed_ || overlay_rows_[1] > overlay_rows_[0];
}

// Hands over each change once: the marks are cleared at the end, so the caller has to pass on all
// the rectangles it gets.
void WindowPicture::TakeChanges(std::vector<PictureRect>& rects) {
  rects.clear();
  if (whole_changed_) {
    rects.push_back({0, 0, target_.width, target_.height});
  } else if (any_changed_) {
    // Per cell row, runs of changed cells with short gaps joined; a run with the same
    // columns as one in the row above grows that rectangle instead.
    std::vector<std::size_t> above, here;
    for (int row = 0; row < kRows; ++row) {
      const auto& changed_row = changed_[static_cast<std::size_t>(row)];
      const int top = shown_.y + row_start_[static_cast<std::size_t>(row)];
      const int height = row_start_[static_cast<std::size_t>(row) + 1] -
                         row_start_[static_cast<std::size_t>(row)];
      // `above` is left as it was: the rows on either side of an omitted one touch in the window,
      // so their rectangles may still join.
      if (height <= 0) continue;  // a row a small window leaves out
      here.clear();
      for (int column = 0; column < kColumns;) {
        if (!changed_row[static_cast<std::size_t>(column)]) {
          ++column;
          continue;
        }
        const int first = column;
        int last = column;
        // Changed columns 5 and 9 join across the three unchanged ones between them; with 5 and 10
        // the run ends at 5, and 10 begins another.
        for (++column; column < kColumns && column - last <= kJoinedGap + 1; ++column)
          if (changed_row[static_cast<std::size_t>(column)]) last = column;
        const int x = shown_.x + column_start_[static_cast<std::size_t>(first)];
        const int width = column_start_[static_cast<std::size_t>(last) + 1] -
                          column_start_[static_cast<std::size_t>(first)];
        if (width <= 0) continue;
        // `above` holds indexes into `rects`, which stay right when the vector grows. If columns
        // 10 to 12 changed in two rows running, one rectangle covers both.
        const auto grown = std::find_if(above.begin(), above.end(), [&](std::size_t i) {
          return rects[i].x == x && rects[i].width == width;
        });
        if (grown != above.end()) {
          rects[*grown].height += height;
          here.push_back(*grown);
        } else {
          here.push_back(rects.size());
          rects.push_back({x, top, width, height});
        }
      }
      // Done for a row without changes too: `above` is then empty, and no rectangle grows across
      // the gap.
      std::swap(above, here);
    }
  }
  for (auto& row : changed_) row.fill(false);
  any_changed_ = false;
  whole_changed_ = false;
}

}  // namespace dnasaver
