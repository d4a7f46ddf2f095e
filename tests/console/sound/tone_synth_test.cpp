/*
 * Runs one ToneSynth through two tones and into silence, sample by sample, then checks the
 * collected wave for a moderate level and for the absence of jumps at its start, join and end.
 */
#include "console/sound/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dnasaver {
namespace {

constexpr int kRate = 48000;

TEST(ToneSynth, StartsAndEndsWithoutAClickAndJoinsTonesSmoothly) {
  ToneSynth synth(kRate);
  std::vector<float> x;
  // The argument is the pitch wanted for this one sample, 0 for silence: 4800 samples (100 ms)
  // each of 1200 and 900, then 50 ms of silence.
  for (int i = 0; i < kRate / 10; ++i) x.push_back(synth.Next(1200));
  for (int i = 0; i < kRate / 10; ++i) x.push_back(synth.Next(900));
  for (int i = 0; i < kRate / 20; ++i) x.push_back(synth.Next(0));
  float peak = 0, biggest_step = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    peak = std::max(peak, std::abs(x[i]));
    biggest_step = std::max(biggest_step, std::abs(x[i] - x[i - 1]));
  }
  EXPECT_GT(peak, 0.15f);
  EXPECT_LT(peak, 0.45f) << "a moderate level";
  EXPECT_LT(std::abs(x[0]), 0.02f) << "fades in from silence";
  EXPECT_LT(std::abs(x.back()), 0.005f) << "fades out into silence";
  // Band-limited edges: no sample-to-sample jump anywhere near the full swing.
  EXPECT_LT(biggest_step, peak);
}

}  // namespace
}  // namespace dnasaver
