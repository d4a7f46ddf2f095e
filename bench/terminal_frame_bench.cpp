// What the terminal's frame builder costs a frame, in-process: show A's whole-screen
// stream of letters, and show D's few words on a blank screen, for tmux's entry.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "console/screen.h"
#include "console/terminal/terminal_frame.h"
#include "console/terminal/terminal_terminfo.h"

namespace dnasaver::terminal {
namespace {

DrawingStrings TmuxStrings() {
  if (LoadTerminfo("tmux-256color", -1) != 1) return {};
  DrawingStrings strings = StringsFromTerminfo(ColourDepth::k256, true);
  UnloadTerminfo();
  return strings;
}

// Rows 1 to 24 of letters in the stream's one colour.
Screen LetterScreen(unsigned seed) {
  std::mt19937 random(seed);
  Screen screen;
  screen.SetColour(7, 0);
  for (int row = 1; row <= 24; ++row) {
    screen.Locate(row, 1);
    for (int column = 1; column <= 80; ++column) screen.Put(std::string(1, "ACGT"[random() % 4]));
  }
  return screen;
}

// Seven words in random places and colours on a blank screen.
Screen NameScreen(unsigned seed) {
  std::mt19937 random(seed);
  Screen screen;
  for (int word = 0; word < 7; ++word) {
    screen.SetColour(static_cast<int>(random() % 16), 0);
    screen.Locate(static_cast<int>(1 + random() % 24), static_cast<int>(1 + random() % 70));
    screen.Put("Helixom");
  }
  return screen;
}

template <Screen (*Make)(unsigned)>
void DrawFrames(benchmark::State& state) {
  FrameBuilder builder(TmuxStrings());
  builder.Resize(25, 80);
  Screen screens[8];
  for (unsigned i = 0; i < 8; ++i) screens[i] = Make(i + 1);
  std::string out;
  std::size_t bytes = 0;
  unsigned frame = 0;
  for (auto _ : state) {
    out.clear();
    builder.Draw(screens[frame++ % 8], out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(DrawFrames<LetterScreen>)->Name("LetterFrames");
BENCHMARK(DrawFrames<NameScreen>)->Name("NameFrames");

}  // namespace
}  // namespace dnasaver::terminal

BENCHMARK_MAIN();
