// The model of what dnasaver.scr /s shows at the end of its intro, compared pixel for
// pixel with a screenshot of it:
//   intro_model SHOT.xwd FROM TO
// FROM and TO bound the program's start in seconds since the epoch. The intro's
// letters come from the generator seeded with the time of day, so every tick of the
// day in between is tried: the intro drawn by the simulated console from it, scaled
// by the window picture to the shot's size. Prints "match at tick T", or "no intro
// yet" (exit 3) while the title is not in the shot, or "no match: ..." (exit 1).
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/simulated_console.h"
#include "console/vga/built_in_font.h"
#include "console/vga/vga_palette.h"
#include "console/vga/window_picture.h"
#include "show/intro_menu.h"
#include "show/show_state.h"
#include "xwd_shot.h"

namespace {

struct IntroDone {};

// The screen at the end of the intro, for the show started at `tick` of the day.
dnasaver::Screen IntroAt(std::int64_t tick) {
  const double seconds = (static_cast<double>(tick) + 0.5) * 86400.0 / dnasaver::kTicksPerDay;
  dnasaver::SimulatedConsole console(seconds);
  dnasaver::ShowState show(console);
  console.OnSleep([](int) { throw IntroDone{}; });
  try {
    dnasaver::StartUp(show, 'F');
  } catch (const IntroDone&) {
  }
  return console.screen();
}

double LocalSeconds(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: intro_model SHOT.xwd FROM TO\n");
    return 2;
  }
  dnasaver::Shot shot;
  if (!dnasaver::ReadXwd(argv[1], shot)) {
    std::printf("cannot read %s\n", argv[1]);
    return 1;
  }
  // The title, in light green, is written once the letters have settled.
  const dnasaver::Rgb green = dnasaver::kVgaPalette[10];
  const std::uint32_t title = static_cast<std::uint32_t>(green.red) << 16 | green.green << 8 | green.blue;
  bool titled = false;
  for (const std::uint32_t pixel : shot.pixels) titled = titled || pixel == title;
  if (!titled) {
    std::printf("no intro yet\n");
    return 3;
  }
  std::vector<std::uint32_t> model(shot.pixels.size());
  dnasaver::PixelTarget target;
  target.pixels = reinterpret_cast<std::uint8_t*>(model.data());
  target.width = shot.width;
  target.height = shot.height;
  target.pitch = shot.width * 4;
  for (std::size_t i = 0; i < 16; ++i) {
    const dnasaver::Rgb& c = dnasaver::kVgaPalette[i];
    target.palette[i] = static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue;
  }
  const std::time_t from = std::atoll(argv[2]) - 2, to = std::atoll(argv[3]) + 2;
  const std::int64_t first = dnasaver::TickOfDayAt(LocalSeconds(from));
  const std::int64_t count = static_cast<std::int64_t>((to - from) * 18.3) + 2;
  std::size_t fewest = shot.pixels.size() + 1;
  dnasaver::WindowPicture picture(dnasaver::BuiltInFont());
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t tick = (first + i) % dnasaver::kTicksPerDay;
    picture.SetTarget(target);
    picture.Update(IntroAt(tick), dnasaver::BlinkPhase::kOn);
    std::size_t differ = 0;
    for (std::size_t p = 0; p < model.size(); ++p) differ += model[p] != shot.pixels[p];
    if (differ == 0) {
      const dnasaver::PictureRect shown = picture.Shown();
      std::printf("match at tick %lld: the picture %dx%d at %d,%d in %dx%d\n",
                  static_cast<long long>(tick), shown.width, shown.height, shown.x, shown.y,
                  shot.width, shot.height);
      return 0;
    }
    fewest = std::min(fewest, differ);
  }
  std::printf("no match: of %lld starts tried, the nearest differs in %zu of %zu pixels\n",
              static_cast<long long>(count), fewest, shot.pixels.size());
  return 1;
}
