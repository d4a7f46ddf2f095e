#include "console/vga/vga_font.h"

#include <cstring>
#include <map>
#include <vector>

#include "console/cp437.h"

namespace dnasaver {

namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Has512 = 0x01, kPsf1HasTable = 0x02;
constexpr std::uint32_t kPsf2HasTable = 0x01;

// The caller makes sure that four bytes stand at `at`. The top byte is widened before its shift,
// as 0x80 or more would not fit an int there.
std::uint32_t Le32(std::span<const std::uint8_t> data, std::size_t at) {
  return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// What the font file says: its glyphs and, where it has a table, the code points each shows.
struct PsfFile {
  std::vector<VgaFont::Glyph> glyphs;
  std::map<char32_t, std::size_t> glyph_of;  // empty: the glyphs stand in code page 437 order
};

void ReadGlyphs(std::span<const std::uint8_t> data, std::size_t at, std::size_t count,
                std::size_t bytes_each, PsfFile& font) {
  // Asked without a product that could overflow, whatever the header claims.
  if (at > data.size() || count > (data.size() - at) / bytes_each)
    throw FontError("the font file is cut short");
  font.glyphs.resize(count);
  for (std::size_t g = 0; g < count; ++g)
    std::memcpy(font.glyphs[g].data(), data.data() + at + g * bytes_each, VgaFont::kGlyphHeight);
}

// PSF 1: 16-bit code points per glyph, each list ended by 0xFFFF; 0xFFFE starts the
// combining sequences, which a text screen has no use for.
void ReadPsf1Table(std::span<const std::uint8_t> data, std::size_t at, PsfFile& font) {
  std::size_t glyph = 0;
  bool in_sequence = false;
  // A table that ends early is no error: the glyphs left over simply get no code points.
  for (; at + 1 < data.size() && glyph < font.glyphs.size(); at += 2) {
    const char32_t code = data[at] | data[at + 1] << 8;
    if (code == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (code == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      // emplace keeps the first entry, so a code point listed under two glyphs shows the earlier
      // one.
      font.glyph_of.emplace(code, glyph);
    }
  }
}

// PSF 2: UTF-8 per glyph, each list ended by 0xFF; 0xFE starts the sequences.
void ReadPsf2Table(std::span<const std::uint8_t> data, std::size_t at, PsfFile& font) {
  std::size_t glyph = 0;
  bool in_sequence = false;
  while (at < data.size() && glyph < font.glyphs.size()) {
    const std::uint8_t lead = data[at];
    if (lead == 0xFF) {
      ++glyph;
      in_sequence = false;
      ++at;
      continue;
    }
    if (lead == 0xFE) {
      in_sequence = true;
      ++at;
      continue;
    }
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > data.size()) break;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. So 0xC3 0xA9
    // gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (data[at + i] & 0x3F);
    if (!in_sequence) font.glyph_of.emplace(code, glyph);
    at += length;
  }
}

PsfFile ParsePsf(std::span<const std::uint8_t> data) {
  PsfFile font;
  if (data.size() >= 4 && std::memcmp(data.data(), kPsf1Magic, 2) == 0) {
    const std::uint8_t mode = data[2];
    if (data[3] != VgaFont::kGlyphHeight) throw FontError("the font is not 16 pixels high");
    const std::size_t count = (mode & kPsf1Has512) ? 512 : 256;
    ReadGlyphs(data, 4, count, VgaFont::kGlyphHeight, font);
    if (mode & kPsf1HasTable) ReadPsf1Table(data, 4 + count * VgaFont::kGlyphHeight, font);
    return font;
  }
  if (data.size() >= 32 && std::memcmp(data.data(), kPsf2Magic, 4) == 0) {
    const std::uint32_t header = Le32(data, 8), flags = Le32(data, 12), count = Le32(data, 16);
    const std::uint32_t bytes_each = Le32(data, 20), height = Le32(data, 24),
                        width = Le32(data, 28);
    if (width != VgaFont::kGlyphWidth || height != VgaFont::kGlyphHeight || bytes_each != 16)
      throw FontError("the font is not 8 by 16 pixels");
    // A count beyond what the bytes hold is cut short below, before anything is made.
    ReadGlyphs(data, header, count, bytes_each, font);
    if (flags & kPsf2HasTable) ReadPsf2Table(data, header + count * bytes_each, font);
    return font;
  }
  throw FontError("not a PSF font");
}

}  // namespace

// Both are taken as given: a character whose bit is clear still shows whatever its entry in
// `glyphs` holds.
VgaFont VgaFont::FromGlyphs(const std::array<Glyph, 256>& glyphs, const std::bitset<256>& present) {
  VgaFont font;
  font.glyphs_ = glyphs;
  font.present_ = present;
  return font;
}

VgaFont VgaFont::FromPsf(std::span<const std::uint8_t> data) {
  const PsfFile file = ParsePsf(data);
  VgaFont font;
  for (int c = 0; c < 256; ++c) {
    const auto character = static_cast<std::uint8_t>(c);
    // One past the last glyph means not found. The same test catches a short font without a table:
    // with 128 glyphs, characters from 128 on get the substitute.
    std::size_t glyph = file.glyphs.size();
    if (file.glyph_of.empty()) {
      glyph = static_cast<std::size_t>(c);
    } else if (c >= 32) {  // 1 to 31 would be the PC's pictures; the show never writes them
      const auto found = file.glyph_of.find(Cp437ToUnicode(character));
      if (found != file.glyph_of.end()) glyph = found->second;
    }
    if (c == 0) {
      font.glyphs_[0] = {};  // character 0 is blank on a PC
      font.present_[0] = true;
    } else if (glyph < file.glyphs.size()) {
      font.glyphs_[character] = file.glyphs[glyph];
      font.present_[character] = true;
    } else {
      font.glyphs_[character] = kSubstitute;
    }
  }
  return font;
}

}  // namespace dnasaver
