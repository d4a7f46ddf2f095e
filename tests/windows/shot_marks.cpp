// What tells the saver's shows apart in a screenshot of one:
//   shot_marks SHOT.xwd
// Prints the VGA colours it holds other than black, and the longest horizontal line
// of one colour in character cells (the shot's width over 80). A letter's strokes
// never cross into the next cell, the font's ninth column being blank; the credits
// box's double lines run on unbroken from cell to cell. So show D's names give two
// or more colours and lines under one cell, show F's box a line of many cells.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "console/vga/vga_palette.h"
#include "xwd_shot.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shot_marks SHOT.xwd\n");
    return 2;
  }
  dnasaver::Shot shot;
  if (!dnasaver::ReadXwd(argv[1], shot)) {
    std::printf("cannot read %s\n", argv[1]);
    return 1;
  }
  std::set<int> colours;
  int longest = 0;
  for (int y = 0; y < shot.height; ++y) {
    int run = 0;
    std::uint32_t previous = 0;
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t pixel = shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
      run = pixel != 0 && pixel == previous ? run + 1 : (pixel != 0 ? 1 : 0);
      longest = std::max(longest, run);
      previous = pixel;
      if (pixel == 0) continue;
      for (int i = 1; i < 16; ++i) {
        const dnasaver::Rgb& c = dnasaver::kVgaPalette[static_cast<std::size_t>(i)];
        if (pixel == (static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue)) colours.insert(i);
      }
    }
  }
  std::printf("colours %zu:", colours.size());
  for (const int colour : colours) std::printf(" %d", colour);
  std::printf("; longest line %.1f cells\n", longest * 80.0 / shot.width);
  return 0;
}
