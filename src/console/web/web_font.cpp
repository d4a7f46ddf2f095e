#include "console/web/web_font.h"

#include <cstdint>
#include <span>

namespace dnasaver {

// The glyphs in code page 437 order, as a plain PSF 1 font (made at build time).
extern const std::uint8_t kWebFontPsf[];
extern const std::size_t kWebFontPsfSize;

const VgaFont& WebFont() {
  static const VgaFont font = VgaFont::FromPsf(std::span(kWebFontPsf, kWebFontPsfSize));
  return font;
}

}  // namespace dnasaver
