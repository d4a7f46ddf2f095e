// What the web page must show, from the simulated console: the show runs from the
// time of day the browser test gives the page, and the screen it holds at each moment
// the test looks at is drawn by the VGA renderer, as raw RGB (720 by 400 pixels, rows
// top to bottom). Also the font's glyphs, the names of show D and show C's tones, in
// model.json, so that the test can read names off the canvas and check the sound.
//
//   web_expected FOLDER
#include <cstdio>
#include <optional>
#include <string>

#include "console/pc_clock.h"
#include "console/simulated_console.h"
#include "console/vga/built_in_font.h"
#include "console/vga/vga_picture.h"
#include "modes/box_mode.h"
#include "modes/name_modes.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

namespace {

using dnasaver::Screen;
using dnasaver::SimulatedConsole;

// 12:34:56, as the test sets the page's clock; 13:00:00, as it sets it again before
// starting a second run in the same page.
constexpr double kTimeOfDay = 45296.0;
constexpr double kTimeOfDayAgain = 46800.0;
constexpr int kBoxSeeds = 3;

struct Stop {};

// The screen at the start of the `nth` sleep (from 1) of a run with `preset`, or
// at the first sleep whose screen holds `character` when it is not 0; the show starts
// `ticks_late` ticks after the test's time of day.
Screen AtSleep(char preset, int nth, unsigned char character = 0, int ticks_late = 0,
               double time_of_day = kTimeOfDay) {
  SimulatedConsole console(time_of_day + ticks_late * dnasaver::kTickSeconds);
  dnasaver::ShowState show(console);
  std::optional<Screen> seen;
  int sleeps = 0;
  console.OnSleep([&](int) {
    ++sleeps;
    bool holds = character == 0 && sleeps == nth;
    for (int row = 1; character != 0 && row <= dnasaver::kRows; ++row)
      for (int column = 1; column <= dnasaver::kColumns; ++column)
        holds = holds || console.screen().At(row, column).character == character;
    if (!holds) return;
    seen = console.screen();
    throw Stop{};
  });
  try {
    dnasaver::RunShow(show, preset);
  } catch (const Stop&) {
  }
  return *seen;
}

// The menu, waiting for its key: the run stops there with no key to come.
Screen Menu() {
  SimulatedConsole console(kTimeOfDay);
  dnasaver::ShowState show(console);
  console.SetLimits(INT64_MAX, SimulatedConsole::Ticks(200));
  try {
    dnasaver::RunShow(show);
  } catch (const dnasaver::SimulationLimit&) {
  }
  return console.screen();
}

bool Write(const std::string& path, const void* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(data, 1, size, out) == size;
  if (out != nullptr && std::fclose(out) != 0) return false;
  if (!written) std::perror(path.c_str());
  return written;
}

bool WritePicture(const std::string& path, const Screen& screen, const dnasaver::VgaFont& font) {
  const dnasaver::RgbPicture picture = dnasaver::DrawScreen(screen, font);
  return Write(path, picture.pixels.data(), picture.pixels.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: web_expected FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const dnasaver::VgaFont& font = dnasaver::BuiltInFont();
  bool ok = WritePicture(folder + "/intro.rgb", AtSleep(0, 1), font) &&  // the five-second hold
            WritePicture(folder + "/menu.rgb", Menu(), font) &&
            WritePicture(folder + "/menu-d.rgb", AtSleep('D', 2), font);  // D's entry lit
  // The first box, seeded by the page's first reading of the clock: on a busy machine
  // that reading can come a tick or two after the page set its clock going.
  for (int late = 0; late < kBoxSeeds; ++late)
    ok = ok && WritePicture(folder + "/box-f-" + std::to_string(late) + ".rgb",
                            AtSleep('F', 0, 0xC9, late), font) &&
         WritePicture(folder + "/box-f-again-" + std::to_string(late) + ".rgb",
                      AtSleep('F', 0, 0xC9, late, kTimeOfDayAgain), font);

  std::string glyphs;
  for (int c = 0; c < 256; ++c)
    for (const std::uint8_t row : font[static_cast<std::uint8_t>(c)]) glyphs += static_cast<char>(row);
  ok = ok && Write(folder + "/glyphs.bin", glyphs.data(), glyphs.size());

  // Show C's tones over its first seconds, in order: start and length in seconds.
  SimulatedConsole console(kTimeOfDay);
  dnasaver::ShowState show(console);
  console.SetLimits(INT64_MAX, SimulatedConsole::Ticks(18 * 40));
  try {
    dnasaver::RunShow(show, 'C');
  } catch (const dnasaver::SimulationLimit&) {
  }
  std::string json = "{\n  \"names\": [";
  for (std::size_t i = 0; i < dnasaver::NameWords.size(); ++i)
    json += (i ? ", \"" : "\"") + std::string(dnasaver::NameWords[i]) + "\"";
  json += "],\n  \"tones\": [\n";
  const auto& tones = console.Tones();
  for (std::size_t i = 0; i < tones.size(); ++i) {
    char line[120];
    std::snprintf(line, sizeof line, "    {\"frequency\": %d, \"start\": %.6f, \"length\": %.6f}%s\n",
                  tones[i].frequency, static_cast<double>(tones[i].start) * dnasaver::kSubtickSeconds,
                  static_cast<double>(tones[i].length) * dnasaver::kSubtickSeconds,
                  i + 1 < tones.size() ? "," : "");
    json += line;
  }
  json += "  ]\n}\n";
  ok = ok && Write(folder + "/model.json", json.data(), json.size());
  return ok ? 0 : 1;
}
