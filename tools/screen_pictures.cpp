// Pictures of the show for the README: the show runs on the simulated console from a
// fixed time of day, stops at each named moment, and the screen it holds there is drawn
// as a VGA would show it and written as a PNG file. The program's icons come out of
// the same renderer.
//
//   screen_pictures [--font FILE] write FOLDER [ICONS]   writes the pictures (and the
//                                                        icons into ICONS)
//   screen_pictures [--font FILE] check FOLDER [ICONS]   compares the pictures in FOLDER
//                                                        (and the icons in ICONS), pixel
//                                                        by pixel, with what it draws now;
//                                                        status 1 when any differs or is
//                                                        missing
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/simulated_console.h"
#include "console/vga/built_in_font.h"
#include "console/vga/psf_file.h"
#include "console/vga/vga_icon.h"
#include "console/vga/vga_picture.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

namespace {

using dnasaver::RgbPicture;
using dnasaver::SimulatedConsole;

// 12:34:56: the time of day every picture's run starts at, and so its seed.
constexpr double kTimeOfDay = 45296.0;

// A moment is the picture standing once the run has made its number of console
// operations (every drawing, key, sleep, tone and chance call from the start; reading
// the time of day is none), or at
// its virtual time in seconds, whichever is given. `show` is the choice given as with
// --show, or 0 for a run in which no key is pressed.
struct Moment {
  const char* name;
  char show;
  double seconds;
  std::int64_t operations;
};

// clang-format off
constexpr Moment kMoments[] = {
    // name,     show, seconds, operations
    {"intro",    0,      1.0,         0},  // during the five-second hold
    {"menu",     0,      6.0,         0},  // waiting for its key
    {"show-a",   'A',    0.0,     16000},
    {"show-b",   'B',   30.0,         0},
    {"show-c",   'C',   45.0,         0},
    {"show-d",   'D',    0.0,      4349},  // a whole chain, just before its clear
    {"show-e",   'E',   40.0,         0},
    {"show-f",   'F',   30.0,         0},
};
// clang-format on

dnasaver::Screen ScreenAt(const Moment& moment) {
  SimulatedConsole console(kTimeOfDay);
  dnasaver::ShowState show(console);
  if (moment.operations > 0) console.StopAfterOperations(moment.operations);
  if (moment.seconds > 0)
    console.SetLimits(INT64_MAX, static_cast<SimulatedConsole::Subticks>(
                                     moment.seconds / dnasaver::kSubtickSeconds));
  try {
    dnasaver::RunShow(show, moment.show);
  } catch (const dnasaver::SimulationLimit&) {
    // The moment has come: the screen holds its picture.
  }
  return console.screen();
}

bool WritePng(const std::string& path, const RgbPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
  if (!written) std::fprintf(stderr, "screen_pictures: %s: %s\n", path.c_str(), image.message);
  return written;
}

// The picture in the file, decoded to RGB; false with a message if it cannot be read.
bool ReadPng(const std::string& path, RgbPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    std::fprintf(stderr, "screen_pictures: %s: %s\n", path.c_str(), image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  picture = RgbPicture(static_cast<int>(image.width), static_cast<int>(image.height));
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "screen_pictures: %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

// Pixels that differ, or -1 when the sizes do.
long Differences(const RgbPicture& a, const RgbPicture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differing += !(a.At(x, y) == b.At(x, y));
  return differing;
}

// Writes the picture, or compares it with the one in the file; false when it cannot be
// written, or differs from the file or the file is missing.
bool WriteOrCheck(const std::string& action, const std::string& path, const RgbPicture& drawn) {
  if (action == "write") return WritePng(path, drawn);
  RgbPicture stored(0, 0);
  if (!ReadPng(path, stored)) return false;
  const long differing = Differences(drawn, stored);
  if (differing < 0)
    std::fprintf(stderr, "%s: %dx%d, drawn %dx%d\n", path.c_str(), stored.width, stored.height,
                 drawn.width, drawn.height);
  else if (differing > 0)
    std::fprintf(stderr, "%s: %ld pixels differ from what is drawn now\n", path.c_str(), differing);
  else
    std::printf("%s: the same\n", path.c_str());
  return differing == 0;
}

int Usage() {
  std::fprintf(stderr, "Usage: screen_pictures [--font FILE] write|check FOLDER [ICONS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font_path;  // empty: the built-in font, as the window draws in
  int at = 1;
  if (argc > 2 && std::strcmp(argv[1], "--font") == 0) {
    font_path = argv[2];
    at = 3;
  }
  if (argc != at + 2 && argc != at + 3) return Usage();
  const std::string action = argv[at], folder = argv[at + 1];
  const std::string icons = argc == at + 3 ? argv[at + 2] : "";
  if (action != "write" && action != "check") return Usage();

  try {
    const dnasaver::VgaFont font =
        font_path.empty() ? dnasaver::BuiltInFont() : dnasaver::LoadFontFile(font_path);
    int failures = 0;
    for (const Moment& moment : kMoments)
      failures += !WriteOrCheck(action, folder + "/" + moment.name + ".png",
                                dnasaver::DrawScreen(ScreenAt(moment), font));
    const auto icon = [&](int size) {
      failures += !WriteOrCheck(action, icons + "/dnasaver-" + std::to_string(size) + ".png",
                                dnasaver::DrawIcon(size, font));
    };
    if (!icons.empty()) {
      for (const int size : dnasaver::kIconSizes) icon(size);
      for (const int size : dnasaver::kWebIconSizes) icon(size);
    }
    if (failures > 0 && action == "check")
      std::fprintf(stderr, "the pictures are out of date: cmake --build BUILD --target pictures\n");
    return failures > 0 ? 1 : 0;
  } catch (const dnasaver::FontError& error) {
    std::fprintf(stderr, "screen_pictures: %s\n", error.what());
    return 1;
  }
}
