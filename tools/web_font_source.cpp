// Writes the console font as C++ source for the web page, which has no font file to
// read: the 256 glyphs in code page 437 order, as the bytes of a plain PSF 1 font.
//
//   web_font_source FONT OUT.cpp
#include <cstdio>

#include "console/vga/psf_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: web_font_source FONT OUT.cpp\n");
    return 2;
  }
  try {
    const dnasaver::VgaFont font = dnasaver::LoadFontFile(argv[1]);
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
      std::perror(argv[2]);
      return 1;
    }
    std::fprintf(out,
                 "// Made by web_font_source from %s: do not edit.\n"
                 "#include <cstddef>\n#include <cstdint>\n\nnamespace dnasaver {\n\n"
                 "extern const std::uint8_t kWebFontPsf[];\nextern const std::size_t kWebFontPsfSize;\n"
                 "// A PSF 1 header (256 glyphs, no table, 16 rows), then the glyphs.\n"
                 "const std::uint8_t kWebFontPsf[] = {\n0x36, 0x04, 0x00, 0x10,\n",
                 argv[1]);
    for (int c = 0; c < 256; ++c) {
      for (const std::uint8_t row : font[static_cast<std::uint8_t>(c)]) std::fprintf(out, "0x%02X,", row);
      std::fprintf(out, "\n");
    }
    std::fprintf(out, "};\nconst std::size_t kWebFontPsfSize = sizeof kWebFontPsf;\n\n}  // namespace dnasaver\n");
    if (std::fclose(out) != 0) {
      std::perror(argv[2]);
      return 1;
    }
  } catch (const dnasaver::FontError& error) {
    std::fprintf(stderr, "web_font_source: %s\n", error.what());
    return 1;
  }
  return 0;
}
