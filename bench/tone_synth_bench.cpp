// What making the tones costs: samples per second of the synthesiser, against the
// 48000 a second the sound card takes.
#include <benchmark/benchmark.h>

#include "console/sound/tone_synth.h"

namespace dnasaver {
namespace {

void ToneSamples(benchmark::State& state) {
  ToneSynth synth(48000);
  int n = 0;
  for (auto _ : state) {
    // Tones of 66/32 tick at the show's four pitches, back to back.
    const int frequency = 900 + 100 * ((n++ / 5438) % 4);
    benchmark::DoNotOptimize(synth.Next(frequency));
  }
  state.SetItemsProcessed(state.iterations());
  // Seconds of work per second of sound: the share of one core that playing takes.
  state.counters["core_share_at_48kHz"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 48000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ToneSamples);

}  // namespace
}  // namespace dnasaver

BENCHMARK_MAIN();
