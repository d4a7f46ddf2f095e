// The text screen as a VGA shows it: each cell 9 by 16 pixels in the VGA palette,
// drawn into a plain RGB picture that a window or an image file can take.
//
// This folder holds the text screen as a VGA shows it, in pixels: the font
// (vga_font), the palette's RGB values (vga_palette) and this picture of the screen,
// for the window, the README's pictures and any other front end that draws pixels.
// Reading a font file (psf_file, the only user of zlib) stands apart.
#pragma once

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
