// What the compositor tests need to judge a screenshot:
//   picture_helper intro SHOT FROM TO [SCALE]
//       whether SHOT (a binary PPM of a whole output, which the program's window
//       fills) is the intro's picture, pixel for pixel, as the window draws the
//       model's screen at the screenshot's size. The program seeds its chance from the
//       time of day when it starts, somewhere between the times FROM and TO (seconds
//       since the epoch, as `date +%s.%N` gives them): every tick between them is
//       tried. With SCALE, the picture is drawn at the output's size in its logical
//       pixels and each of them is a SCALE by SCALE block. Prints "same" and the tick,
//       or how many pixels differ at the closest, with the first of them; status 1
//       when none is the same.
//   picture_helper colours SHOT
//       the screenshot's pixel count per VGA colour ("colour N COUNT"), the rest as
//       "other COUNT", after "size WIDTHxHEIGHT".
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "console/pc_clock.h"
#include "console/simulated_console.h"
#include "console/vga/built_in_font.h"
#include "console/vga/vga_picture.h"
#include "console/vga/window_picture.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

namespace {

using dnasaver::RgbPicture;

bool ReadPpm(const char* path, RgbPicture& picture) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, largest = 0;
  file >> magic >> width >> height >> largest;
  if (!file || magic != "P6" || largest != 255 || width <= 0 || height <= 0) return false;
  file.get();  // the one white-space character before the pixels
  picture = RgbPicture(width, height);
  file.read(reinterpret_cast<char*>(picture.pixels.data()),
            static_cast<std::streamsize>(picture.pixels.size()));
  return static_cast<bool>(file);
}

double LocalSecondsOfDay(double epoch) {
  const auto seconds = static_cast<std::time_t>(epoch);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         (epoch - static_cast<double>(seconds));
}

// The screen one second into a run that started at `tick` of the day: the intro's hold.
dnasaver::Screen IntroAt(std::int64_t tick) {
  dnasaver::SimulatedConsole console((static_cast<double>(tick) + 0.5) * dnasaver::kTickSeconds);
  dnasaver::ShowState show(console);
  console.SetLimits(INT64_MAX, static_cast<dnasaver::SimulatedConsole::Subticks>(
                                   1.0 / dnasaver::kSubtickSeconds));
  try {
    dnasaver::RunShow(show, 0);
  } catch (const dnasaver::SimulationLimit&) {
  }
  return console.screen();
}

// The window's picture of `screen` at `width` by `height` pixels, as 0xRRGGBB.
std::vector<std::uint32_t> Draw(const dnasaver::Screen& screen, const dnasaver::VgaFont& font,
                                int width, int height, dnasaver::BlinkPhase phase) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  dnasaver::PixelTarget target;
  target.pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
  target.width = width;
  target.height = height;
  target.pitch = width * 4;
  target.bytes_per_pixel = 4;
  for (std::size_t i = 0; i < 16; ++i) {
    const dnasaver::Rgb& c = dnasaver::kVgaPalette[i];
    target.palette[i] = std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
  }
  dnasaver::WindowPicture picture(font);
  picture.SetTarget(target);
  picture.Update(screen, phase);
  return pixels;
}

struct Difference {
  long count = 0;
  int x = -1, y = -1;
  std::uint32_t want = 0, got = 0;
};

Difference Compare(const RgbPicture& shot, const std::vector<std::uint32_t>& drawn, int scale) {
  Difference d;
  const int width = shot.width / scale;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const dnasaver::Rgb p = shot.At(x, y);
      const std::uint32_t got = std::uint32_t{p.red} << 16 | std::uint32_t{p.green} << 8 | p.blue;
      const std::uint32_t want = drawn[static_cast<std::size_t>(y / scale) * width + x / scale];
      if (got == want) continue;
      if (d.count++ == 0) {
        d.x = x;
        d.y = y;
        d.want = want;
        d.got = got;
      }
    }
  }
  return d;
}

int Intro(const char* path, double from, double to, int scale) {
  RgbPicture shot(0, 0);
  if (!ReadPpm(path, shot)) {
    std::fprintf(stderr, "picture_helper: %s is no binary PPM\n", path);
    return 2;
  }
  if (scale < 1 || shot.width % scale != 0 || shot.height % scale != 0) {
    std::fprintf(stderr, "picture_helper: %dx%d is not in blocks of %d\n", shot.width, shot.height,
                 scale);
    return 2;
  }
  const dnasaver::VgaFont font = dnasaver::BuiltInFont();
  const std::int64_t first = dnasaver::TickOfDayAt(LocalSecondsOfDay(from)) - 1;
  const std::int64_t last = dnasaver::TickOfDayAt(LocalSecondsOfDay(to)) + 1;
  Difference closest;
  closest.count = -1;
  for (std::int64_t tick = first; tick <= last; ++tick) {
    const dnasaver::Screen screen = IntroAt(tick);
    for (const auto phase : {dnasaver::BlinkPhase::kOn, dnasaver::BlinkPhase::kOff}) {
      const Difference d =
          Compare(shot, Draw(screen, font, shot.width / scale, shot.height / scale, phase), scale);
      if (d.count == 0) {
        std::printf("same, %dx%d, as started at tick %" PRId64 " of the day\n", shot.width,
                    shot.height, tick);
        return 0;
      }
      if (closest.count < 0 || d.count < closest.count) closest = d;
    }
  }
  std::printf("differs: %ld of %dx%d pixels at the closest of ticks %" PRId64 " to %" PRId64
              "; first at (%d, %d): %06X where the model has %06X\n",
              closest.count, shot.width, shot.height, first, last, closest.x, closest.y,
              closest.got, closest.want);
  return 1;
}

int Colours(const char* path) {
  RgbPicture shot(0, 0);
  if (!ReadPpm(path, shot)) {
    std::fprintf(stderr, "picture_helper: %s is no binary PPM\n", path);
    return 2;
  }
  std::map<int, long> counts;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      int colour = -1;
      for (int i = 0; i < 16; ++i)
        if (shot.At(x, y) == dnasaver::kVgaPalette[static_cast<std::size_t>(i)]) colour = i;
      ++counts[colour];
    }
  }
  std::printf("size %dx%d\n", shot.width, shot.height);
  for (const auto& [colour, count] : counts) {
    if (colour < 0)
      std::printf("other %ld\n", count);
    else
      std::printf("colour %d %ld\n", colour, count);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "intro") == 0)
    return Intro(argv[2], std::atof(argv[3]), std::atof(argv[4]),
                 argc == 6 ? std::atoi(argv[5]) : 1);
  if (argc == 3 && std::strcmp(argv[1], "colours") == 0) return Colours(argv[2]);
  std::fprintf(stderr, "Usage: picture_helper intro SHOT FROM TO [SCALE] | colours SHOT\n");
  return 2;
}
