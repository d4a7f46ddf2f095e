#include "console/vga/vga_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/vga/built_in_font.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_icon.h"

// Font files are read only where the program is built (psf_file, with zlib): a build
// for Windows has the built-in font alone.
#ifndef _WIN32
#include <unistd.h>
#include <zlib.h>

#include "console/vga/psf_file.h"
#define DNASAVER_READS_FONT_FILES 1
#endif

namespace dnasaver {
namespace {

using Glyph = VgaFont::Glyph;
using Bytes = std::vector<std::uint8_t>;

void Le32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A PSF 2 font of the given glyphs, each with its list of UTF-8 code points ("" for none).
Bytes Psf2(const std::vector<Glyph>& glyphs, const std::vector<std::string>& codes,
           std::uint32_t width = 8, std::uint32_t height = 16) {
  Bytes out = {0x72, 0xB5, 0x4A, 0x86};
  Le32(out, 0);   // version
  Le32(out, 32);  // header size
  Le32(out, 1);   // has a Unicode table
  Le32(out, static_cast<std::uint32_t>(glyphs.size()));
  Le32(out, height * ((width + 7) / 8));
  Le32(out, height);
  Le32(out, width);
  for (const Glyph& glyph : glyphs) out.insert(out.end(), glyph.begin(), glyph.end());
  for (const std::string& list : codes) {
    out.insert(out.end(), list.begin(), list.end());
    out.push_back(0xFF);
  }
  return out;
}

Glyph Pattern(std::uint8_t seed) {
  Glyph glyph{};
  for (int row = 0; row < 16; ++row)
    glyph[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(seed * 37 + row * 11);
  return glyph;
}

TEST(VgaFont, Psf2GlyphsAreFoundThroughTheUnicodeTable) {
  const Glyph a = Pattern(1), box = Pattern(2), sequence_only = Pattern(3);
  // 'B' shares the corner's glyph; the third glyph stands only for a combining sequence.
  const VgaFont font = VgaFont::FromPsf(Psf2({a, box, sequence_only}, {"A",
                                                                       "\xE2\x95\x94"
                                                                       "B",
                                                                       "\xFE"
                                                                       "C\xCC\x81"}));
  EXPECT_EQ(font['A'], a);
  EXPECT_EQ(font[0xC9], box) << "code page 437's 0xC9 is U+2554";
  EXPECT_EQ(font['B'], box);
  EXPECT_FALSE(font.Has('C')) << "a glyph for a sequence is not the plain letter";
  EXPECT_EQ(font['C'], VgaFont::kSubstitute);
  EXPECT_EQ(font[0], Glyph{}) << "character 0 is blank";
  EXPECT_EQ(font.Missing(), 256 - 4);
}

TEST(VgaFont, Psf1WithoutATableStandsInCodePageOrder) {
  Bytes file = {0x36, 0x04, 0x00, 16};
  for (int c = 0; c < 256; ++c) {
    const Glyph glyph = Pattern(static_cast<std::uint8_t>(c));
    file.insert(file.end(), glyph.begin(), glyph.end());
  }
  const VgaFont font = VgaFont::FromPsf(file);
  for (const int c : {1, int{'A'}, 0xBA, 0xCD, 0xFF})
    EXPECT_EQ(font[static_cast<std::uint8_t>(c)], Pattern(static_cast<std::uint8_t>(c))) << c;
  EXPECT_EQ(font.Missing(), 0);
}

TEST(VgaFont, RefusesWhatIsNotAnEightBySixteenFont) {
  const Glyph g = Pattern(1);
  Bytes cut = Psf2({g, g}, {"A", "B"});
  cut.resize(40);
  // Headers that claim more than the file holds, by counts whose byte sizes would
  // wrap around in 32 bits (2^28 glyphs of 16 bytes), or an offset past the end.
  const auto claiming = [&](std::size_t at, std::uint32_t value) {
    Bytes file = Psf2({g, g}, {"A", "B"});
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
  };
  const Bytes cases[] = {
      claiming(16, 0x10000000),  // glyph count
      claiming(16, 0xFFFFFFFF),
      claiming(8, 0xFFFFFFF0),   // header size

      Psf2({g}, {"A"}, 8, 14),  // 8x14
      Psf2({g}, {"A"}, 9, 16),  // too wide
      cut,                      // cut short in the glyphs
      Bytes{'h', 'e', 'l', 'l', 'o'},
      Bytes{},
  };
  for (const Bytes& file : cases) EXPECT_THROW(VgaFont::FromPsf(file), FontError);
#ifdef DNASAVER_READS_FONT_FILES
  EXPECT_THROW(LoadFontFile("/nonexistent/font.psf.gz"), FontError);
#endif
}

#ifdef DNASAVER_READS_FONT_FILES
TEST(VgaFont, LoadsAGzipCompressedFile) {
  const Bytes file = Psf2({Pattern(5)}, {"x"});
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("dnasaver-font-" + std::to_string(getpid()) + ".psf.gz"))
                               .string();
  gzFile out = gzopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  gzwrite(out, file.data(), static_cast<unsigned>(file.size()));
  gzclose(out);
  const VgaFont font = LoadFontFile(path);
  std::filesystem::remove(path);
  EXPECT_EQ(font['x'], Pattern(5));
}
#endif

// Every glyph lights its first and eighth columns on every row, so the ninth column
// shows whether the eighth is carried on.
VgaFont EdgeFont() {
  Glyph edges{};
  edges.fill(0x81);
  std::vector<Glyph> glyphs(1, edges);
  std::string all;
  for (int c = 1; c < 256; ++c) all += c < 0x80 ? std::string(1, static_cast<char>(c)) : "";
  // The box characters by their code points, and the letters.
  const char* const boxes[] = {"\xE2\x94\x90", "\xE2\x94\x94", "\xE2\x94\x80", "\xE2\x95\x90",
                               "\xE2\x96\x80", "\xCE\xB1",     "\xE2\x95\x91"};
  for (const char* box : boxes) all += box;  // 0xBF, 0xC0, 0xC4, 0xCD, 0xDF, 0xE0, 0xBA
  return VgaFont::FromPsf(Psf2(glyphs, {all}));
}

TEST(VgaPicture, NinthColumnRepeatsTheEighthForTheLineCharactersOnly) {
  const VgaFont font = EdgeFont();
  struct Case {
    std::uint8_t character;
    bool ninth_lit;
  };
  const Case cases[] = {{'A', false}, {0xBF, false}, {0xC0, true},  {0xC4, true},
                        {0xCD, true}, {0xDF, true},  {0xE0, false}, {0xBA, false}};
  for (const Case& c : cases) {
    RgbPicture picture(kPictureWidth, kPictureHeight);
    DrawCell(picture, 2, 3, Cell{c.character, 14, 1}, font);
    const int left = 2 * kCellWidth, top = kCellHeight;
    for (int y = top; y < top + kCellHeight; ++y) {
      EXPECT_EQ(picture.At(left, y), kVgaPalette[14]) << int(c.character);
      EXPECT_EQ(picture.At(left + 1, y), kVgaPalette[1]) << int(c.character);
      EXPECT_EQ(picture.At(left + 7, y), kVgaPalette[14]) << int(c.character);
      EXPECT_EQ(picture.At(left + 8, y), kVgaPalette[c.ninth_lit ? 14 : 1]) << int(c.character);
    }
    EXPECT_EQ(picture.At(left + 9, top), Rgb{}) << "the next cell is left alone";
  }
}

TEST(VgaPicture, EveryCellInItsPaletteColoursAndBlinkingOnlyInTheOnPhase) {
  const VgaFont font = EdgeFont();
  Screen screen;
  for (int colour = 0; colour < 32; ++colour) {
    screen.SetColour(colour, colour % 16 == 5 ? 0 : 5);
    screen.Locate(1 + colour / 16, 1 + colour % 16);
    screen.Put("A");
  }
  for (const BlinkPhase phase : {BlinkPhase::kOn, BlinkPhase::kOff}) {
    const RgbPicture picture = DrawScreen(screen, font, phase);
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 400);
    for (int colour = 0; colour < 32; ++colour) {
      const int x = (colour % 16) * kCellWidth, y = (colour / 16) * kCellHeight;
      const Rgb background = kVgaPalette[colour % 16 == 5 ? 0 : 5];
      const bool shown = colour < 16 || phase == BlinkPhase::kOn;
      EXPECT_EQ(picture.At(x, y + 3), shown ? kVgaPalette[colour % 16] : background) << colour;
      EXPECT_EQ(picture.At(x + 3, y + 3), background) << colour;
    }
    // The palette's other fifteen colours are checked where the terminal sends them as
    // 24-bit values; black, sent there as a near black, is checked here.
    EXPECT_EQ(picture.At(719, 399), (Rgb{0, 0, 0})) << "an untouched cell is black";
  }
}

// The font the window and the pictures are drawn in: every character the show writes,
// and double lines that differ from the single ones.
TEST(BuiltInFont, HasWhatTheShowWrites) {
  const VgaFont& font = BuiltInFont();
  for (int c = 32; c < 127; ++c) EXPECT_TRUE(font.Has(static_cast<std::uint8_t>(c))) << c;
  for (std::uint8_t box : {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC})
    EXPECT_TRUE(font.Has(box)) << int(box);
  EXPECT_NE(font[0xCD], font[0xC4]) << "double and single horizontal lines";
  EXPECT_NE(font[0xBA], font[0xB3]) << "double and single vertical lines";
  EXPECT_NE(font['A'], font['B']);
}

#ifdef DNASAVER_READS_FONT_FILES
// Compiled in, the glyphs are those of the font file the build read, character for
// character, and so are the characters it lacks.
TEST(BuiltInFont, IsTheFontFileTheBuildRead) {
  const VgaFont& built_in = BuiltInFont();
  const VgaFont file = LoadFontFile(DNASAVER_BUILT_IN_FONT_FILE);
  ASSERT_GT(file.Missing(), 0) << "a font with a gap shows whether the gaps are kept";
  EXPECT_EQ(built_in.Missing(), file.Missing());
  for (int c = 0; c < 256; ++c) {
    const auto character = static_cast<std::uint8_t>(c);
    EXPECT_EQ(built_in.Has(character), file.Has(character)) << c;
    EXPECT_EQ(built_in[character], file[character]) << c;
  }
}
#endif

// The icon at the desktop's sizes and between them: square, DNA in the intro's colours
// in the middle, and whatever does not fill the square left black at the edges.
TEST(VgaIcon, DrawsDnaInTheIntroColoursAtEverySize) {
  const auto count = [](const RgbPicture& picture, const Rgb& colour) {
    int found = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) found += picture.At(x, y) == colour;
    return found;
  };
  for (const int size : {48, 54, 60, 64, 100, 128, 200}) {
    const RgbPicture icon = DrawIcon(size, BuiltInFont());
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    for (const int colour : {1, 4, 10, 7})  // D, N, A, and the letters around
      EXPECT_GT(count(icon, kVgaPalette[colour]), 0) << "size " << size << ", colour " << colour;
    // D, N and A stand left to right across the middle.
    int first_blue = size, first_red = size, first_green = size;
    for (int x = size - 1; x >= 0; --x)
      for (int y = 0; y < size; ++y) {
        if (icon.At(x, y) == kVgaPalette[1]) first_blue = x;
        if (icon.At(x, y) == kVgaPalette[4]) first_red = x;
        if (icon.At(x, y) == kVgaPalette[10]) first_green = x;
      }
    EXPECT_LT(first_blue, first_red) << size;
    EXPECT_LT(first_red, first_green) << size;
    EXPECT_NEAR(first_red + 4, size / 2, size / 8) << "N in the middle, size " << size;
  }
  EXPECT_THROW(DrawIcon(32, BuiltInFont()), std::invalid_argument);
}

}  // namespace
}  // namespace dnasaver
