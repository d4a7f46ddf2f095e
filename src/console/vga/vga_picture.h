// The text screen as a VGA shows it: each cell 9 by 16 pixels in the VGA palette,
// drawn into a plain RGB picture that a window or an image file can take.
//
// This folder holds the text screen as a VGA shows it, in pixels: the font
// (vga_font), the palette's RGB values (vga_palette), this picture of the screen,
// for the README's pictures and the tests, and the same drawn straight into a
// window's pixels at the window's scale (window_picture), for the front ends that
// draw pixels.
// Reading a font file (psf_file, the only user of zlib) stands apart.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_palette.h"

namespace dnasaver {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kPictureWidth = kColumns * kCellWidth;  // 720
inline constexpr int kPictureHeight = kRows * kCellHeight;   // 400

// Blinking cells (foreground 16 to 31) show their glyph in the on phase only.
enum class BlinkPhase { kOn, kOff };

// A VGA's 70 Hz display flips the blink phase every 16 refreshes: a little over
// twice a second on and off, every blinking cell in step.
inline constexpr std::int64_t kBlinkPhaseNs = 16 * 1'000'000'000LL / 70;
BlinkPhase BlinkPhaseAt(std::int64_t ns_since_start);
// When the phase after the one at `ns_since_start` begins, counted the same way.
inline std::int64_t NextBlinkPhaseNs(std::int64_t ns_since_start) {
  return (ns_since_start / kBlinkPhaseNs + 1) * kBlinkPhaseNs;
}

// The line-drawing characters carry their eighth pixel column on into the ninth, so
// that horizontal lines and corners join from cell to cell; every other character
// has a ninth column of background.
inline bool RepeatsEighthColumn(int character) { return character >= 0xC0 && character <= 0xDF; }

// What a cell shows in a blink phase, as one number: its character and its two
// colours; or its background alone (kPlainLook and the colour) for a glyph with no
// pixel lit, text in its own background colour, or a blinking cell in the off phase.
// Cells that show the same have the same look, so a picture need not draw one again.
inline constexpr std::uint32_t kPlainLook = 1u << 16;
class CellLooks {
 public:
  explicit CellLooks(const VgaFont& font);
  std::uint32_t Of(const Cell& cell, BlinkPhase phase) const {
    const std::uint32_t background = cell.background & 15u;
    const std::uint32_t foreground = cell.foreground & 15u;
    if (blank_[cell.character] || foreground == background ||
        (cell.foreground >= 16 && phase == BlinkPhase::kOff)) {
      return kPlainLook | background;
    }
    return static_cast<std::uint32_t>(cell.character) << 8 | foreground << 4 | background;
  }
  // Whether the cell blinks where it can be seen: only then does a new phase change it.
  bool BlinksVisibly(const Cell& cell) const {
    return cell.foreground >= 16 && (Of(cell, BlinkPhase::kOn) & kPlainLook) == 0;
  }

 private:
  std::array<bool, 256> blank_{};
};

struct RgbPicture {
  RgbPicture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 3)) {}
  int width;
  int height;
  std::vector<std::uint8_t> pixels;  // red, green, blue per pixel, rows top to bottom

  Rgb At(int x, int y) const {
    const std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
    return {p[0], p[1], p[2]};
  }
};

// Draws one cell; rows and columns count from 1, as on the screen.
void DrawCell(RgbPicture& picture, int row, int column, const Cell& cell, const VgaFont& font,
              BlinkPhase phase = BlinkPhase::kOn);
// The whole screen in a 720 by 400 picture.
RgbPicture DrawScreen(const Screen& screen, const VgaFont& font,
                      BlinkPhase phase = BlinkPhase::kOn);

}  // namespace dnasaver
