#include "console/sound/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace dnasaver {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The correction that takes the step out of a naive square wave's edge.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

ToneSynth::ToneSynth(int sample_rate)
    : rate_(sample_rate),
      gain_step_(1.0 / (0.002 * sample_rate)),  // 2 ms from silence to full and back
      high_pass_coefficient_(1.0 / (1.0 + 2.0 * kPi * 120.0 / sample_rate)),
      low_pass_coefficient_(1.0 - std::exp(-2.0 * kPi * 4000.0 / sample_rate)) {}

float ToneSynth::Next(int frequency) {
  double square = 0.0;
  if (frequency > 0) {
    last_frequency_ = frequency;
    gain_ = std::min(1.0, gain_ + gain_step_);
  } else {
    gain_ = std::max(0.0, gain_ - gain_step_);
  }
  if (gain_ > 0.0) {
    // The phase runs on from one tone into the next, so joined tones change pitch
    // without a click; only a start from silence or an end into it fades.
    const double dt = last_frequency_ / rate_;
    square = phase_ < 0.5 ? 1.0 : -1.0;
    square += PolyBlep(phase_, dt);
    square -= PolyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
  } else {
    phase_ = 0.0;
  }
  const double x = square * gain_ * kLevel;
  high_out_ = high_pass_coefficient_ * (high_out_ + x - high_in_);
  high_in_ = x;
  low1_ += low_pass_coefficient_ * (high_out_ - low1_);
  low2_ += low_pass_coefficient_ * (low1_ - low2_);
  return static_cast<float>(low2_);
}

}  // namespace dnasaver
