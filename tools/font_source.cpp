// Writes the C++ source of the built-in font: the 256 code page 437 glyphs of a PC
// screen font file, read as the program would read the file, as a table.
//
//   font_source FONT_FILE OUTPUT_FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "console/vga/psf_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: font_source FONT_FILE OUTPUT_FILE\n");
    return 2;
  }
  const std::string font_path = argv[1], output_path = argv[2];
  try {
    const dnasaver::VgaFont font = dnasaver::LoadFontFile(font_path);
    // Only the file's name: the source must not depend on where the build found it.
    const std::string name = font_path.substr(font_path.find_last_of('/') + 1);
    std::string present(256, '0');
    std::string text =
        "// The built-in font's glyphs, made at build time by tools/font_source.cpp from\n"
        "// " +
        name +
        ". Do not edit.\n"
        "#include \"console/vga/built_in_font.h\"\n\n"
        "namespace dnasaver {\n\n"
        "namespace {\n"
        "// One row of 8 pixels a byte, top first; characters the font lacks hold the\n"
        "// substitute.\n"
        "constexpr std::array<VgaFont::Glyph, 256> kGlyphs = {{\n";
    char line[160];
    for (int c = 0; c < 256; ++c) {
      const auto character = static_cast<std::uint8_t>(c);
      const dnasaver::VgaFont::Glyph& glyph = font[character];
      text += "    {";
      for (std::size_t row = 0; row < glyph.size(); ++row) {
        std::snprintf(line, sizeof line, "%s0x%02X", row == 0 ? "" : ", ", glyph[row]);
        text += line;
      }
      std::snprintf(line, sizeof line, "},  // 0x%02X\n", c);
      text += line;
      // std::bitset reads its string with the highest bit first.
      if (font.Has(character)) present[static_cast<std::size_t>(255 - c)] = '1';
    }
    text +=
        "}};\n\n"
        "// The characters the font has, the highest first.\n"
        "constexpr const char* kPresent =\n";
    for (std::size_t at = 0; at < present.size(); at += 64)
      text += "    \"" + present.substr(at, 64) + "\"" + (at + 64 < present.size() ? "\n" : ";\n");
    text +=
        "}  // namespace\n\n"
        "const VgaFont& BuiltInFont() {\n"
        "  static const VgaFont font = VgaFont::FromGlyphs(kGlyphs, std::bitset<256>(kPresent));\n"
        "  return font;\n"
        "}\n\n"
        "}  // namespace dnasaver\n";
    std::ofstream output(output_path, std::ios::binary);
    output << text;
    output.close();
    if (!output) {
      std::fprintf(stderr, "font_source: cannot write %s\n", output_path.c_str());
      return 1;
    }
    return 0;
  } catch (const dnasaver::FontError& error) {
    std::fprintf(stderr, "font_source: %s\n", error.what());
    return 1;
  }
}
