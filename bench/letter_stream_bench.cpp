// Letters per second of the letter stream: on the simulated console, and in mode A's
// loop as the terminal runs it (the same screen model, a look at the clock every few
// hundred console operations).
#include <benchmark/benchmark.h>

#include <climits>
#include <ctime>
#include <type_traits>

#include "console/simulated_console.h"
#include "modes/letter_modes.h"
#include "show/letter_stream.h"
#include "show/show_state.h"

namespace dnasaver {
namespace {

// The terminal console's hot path without a terminal: between frames, an operation
// costs a countdown, PollKey a queue look-up, and every few hundred operations the
// console reads the monotonic clock.
class ClockedConsole : public Console {
 public:
  std::int64_t frames = 0;

 protected:
  void LookAtClock() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (frames_.Due(now.tv_sec * 1'000'000'000LL + now.tv_nsec)) {
      ++frames;
      benchmark::DoNotOptimize(screen().Version());
    }
  }
  char DoReadKey() override { return 0; }
  void DoSleepSeconds(int) override {}
  void DoTone(int, float) override {}
  std::int64_t CurrentTick() override { return 0; }
  void WaitForTick(std::int64_t) override {}
  [[noreturn]] void DoEndProgram() override { throw ProgramEnd{0}; }

 private:
  FrameClock frames_;
};

template <class AConsole>
void Rounds(benchmark::State& state) {
  AConsole console;
  if constexpr (std::is_same_v<AConsole, SimulatedConsole>) {
    console.SetLimits(INT64_MAX, INT64_MAX);
  }
  ShowState show(console);
  console.SeedRandom(12345.0);
  for (int i = 0; i < 10; ++i) StreamRound(show);  // every slot holds a letter from here on
  for (auto _ : state) {
    StreamRound(show);
    KeyCheck(show);
  }
  state.SetItemsProcessed(state.iterations() * 4);  // letters
  benchmark::DoNotOptimize(console.screen().At(24, 80));
}

void StreamOnSimulatedConsole(benchmark::State& state) { Rounds<SimulatedConsole>(state); }
void FastModeLoop(benchmark::State& state) { Rounds<ClockedConsole>(state); }

BENCHMARK(StreamOnSimulatedConsole);
BENCHMARK(FastModeLoop);

}  // namespace
}  // namespace dnasaver

BENCHMARK_MAIN();
