// An 8x16 bitmap font for the code page 437 characters, taken from a PC screen font
// (PSF 1 or 2) such as the console fonts Debian ships.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace dnasaver {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VgaFont {
 public:
  static constexpr int kGlyphWidth = 8;
  static constexpr int kGlyphHeight = 16;
  // One byte per pixel row, top first; bit 7 is the leftmost pixel.
  using Glyph = std::array<std::uint8_t, kGlyphHeight>;

  // From the bytes of an uncompressed PSF file; throws FontError when they are not
  // an 8x16 PSF font.
  static VgaFont FromPsf(std::span<const std::uint8_t> data);
  // From glyphs already in code page 437 order, as the built-in font keeps them;
  // `present` marks the characters the font has (the others hold the substitute).
  static VgaFont FromGlyphs(const std::array<Glyph, 256>& glyphs, const std::bitset<256>& present);

  // The glyph of a code page 437 character; the substitute where the font has none.
  const Glyph& operator[](std::uint8_t character) const { return glyphs_[character]; }
  bool Has(std::uint8_t character) const { return present_[character]; }
  int Missing() const { return static_cast<int>(256 - present_.count()); }

  // Drawn for a character the font lacks: a hollow box, so that a gap in the font
  // shows instead of passing for a blank.
  static constexpr Glyph kSubstitute = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                                        0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00, 0x00};

 private:
  VgaFont() = default;
  std::array<Glyph, 256> glyphs_{};
  std::bitset<256> present_;
};

}  // namespace dnasaver
