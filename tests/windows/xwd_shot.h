// A screenshot as xwd writes it, for the checks of the Windows saver's pictures.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace dnasaver {

// Big-endian whatever the host: the bytes 00 00 01 02 give 258. It checks no bounds, so the caller
// must know that at + 3 lies inside d.
inline std::uint32_t Be32(const std::vector<unsigned char>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
         static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
}
// Counts the zero bits below the mask's lowest set bit: 0x00FF00 gives 8. A zero mask gives 0
// instead of looping forever.
inline int Shift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

struct Shot {
  int width = 0, height = 0;
  // Row by row from the top, so (x, y) is at y * width + x.
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
};

// A ZPixmap of 24 or 32 bits per pixel, as xwd writes a TrueColor window.
inline bool ReadXwd(const char* path, Shot& shot) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), {});
  // A file that cannot be opened reads as empty and fails here too. The last field read below ends
  // at byte 79.
  if (data.size() < 100) return false;
  const std::uint32_t header = Be32(data, 0), format = Be32(data, 8), width = Be32(data, 16),
                      height = Be32(data, 20), byte_order = Be32(data, 28), bpp = Be32(data, 44),
                      line = Be32(data, 48), red = Be32(data, 56), green = Be32(data, 60),
                      blue = Be32(data, 64), colours = Be32(data, 76);
  if (format != 2 || (bpp != 32 && bpp != 24)) return false;
  // The pixels follow the header and a colour table of 12 bytes an entry.
  const std::size_t start = header + colours * 12;
  if (data.size() < start + static_cast<std::size_t>(line) * height) return false;
  // Shot is first changed here, so a failed read leaves it as it was.
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are line bytes apart, which padding can make more than width * bpp / 8.
      const unsigned char* p = &data[start + y * line + x * (bpp / 8)];
      std::uint32_t value = 0;
      for (std::uint32_t b = 0; b < bpp / 8; ++b) {
        // Byte order 0 puts the lowest byte first: 33 22 11 gives 0x112233.
        value |= byte_order == 0 ? static_cast<std::uint32_t>(p[b]) << (8 * b)
                                 : static_cast<std::uint32_t>(p[b]) << (8 * (bpp / 8 - 1 - b));
      }
      // The masks also drop a 32-bit pixel's unused byte, which would upset comparisons with plain
      // 0xRRGGBB values.
      shot.pixels[y * width + x] = ((value & red) >> Shift(red)) << 16 |
                                   ((value & green) >> Shift(green)) << 8 |
                                   ((value & blue) >> Shift(blue));
    }
  }
  return true;
}

}  // namespace dnasaver
