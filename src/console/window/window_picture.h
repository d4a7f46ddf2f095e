// What the window shows: the text screen drawn as a VGA draws it, kept up to date
// cell by cell, and where that picture stands in a window of any size.
#pragma once

#include <array>
#include <cstdint>

#include "console/screen.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_picture.h"

namespace dnasaver {

// A VGA's 70 Hz display flips the blink phase every 16 refreshes: a little over
// twice a second on and off, every blinking cell in step.
inline constexpr std::int64_t kBlinkPhaseNs = 16 * 1'000'000'000LL / 70;
BlinkPhase BlinkPhaseAt(std::int64_t ns_since_start);

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

// Where the 720 by 400 picture goes in a window of `width` by `height` pixels: at
// the 4:3 shape of the monitors of the time (each picture row 1.35 times as tall as
// a column is wide), as large as fits, smaller than the picture if need be, centred
// on black bars.
PictureRect FitPicture(int width, int height);

class WindowPicture {
 public:
  explicit WindowPicture(const VgaFont& font);

  // Draws the cells that differ from `screen` in `phase`; returns whether any did.
  // Afterwards the rows from DirtyTop() to DirtyBottom() (picture rows, from 0) hold
  // the change.
  bool Update(const Screen& screen, BlinkPhase phase);
  int DirtyTop() const { return dirty_top_; }
  int DirtyBottom() const { return dirty_bottom_; }

  // Whether a cell that can be seen blinks; only then does a new phase need a frame.
  // A blinking cell in its own background colour, or a blank glyph, cannot be seen.
  bool HasVisibleBlink() const { return visible_blinks_ > 0; }

  const RgbPicture& picture() const { return picture_; }

 private:
  bool Blinks(const Cell& cell) const;

  const VgaFont& font_;
  RgbPicture picture_{kPictureWidth, kPictureHeight};
  std::array<std::array<Cell, kColumns>, kRows> drawn_{};
  bool fresh_ = true;
  std::uint64_t version_ = 0;
  BlinkPhase phase_ = BlinkPhase::kOn;
  int visible_blinks_ = 0;
  int dirty_top_ = 0;
  int dirty_bottom_ = -1;
};

}  // namespace dnasaver
