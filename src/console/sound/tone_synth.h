// The samples of the speaker's tones, at any sample rate, for any audio output.
#pragma once

namespace dnasaver {

// Makes the samples the speaker plays, at a given rate: a band-limited square wave
// with soft edges against silence, shaped like a small speaker. Apart for testing.
class ToneSynth {
 public:
  static constexpr double kLevel = 0.25;

  explicit ToneSynth(int sample_rate);
  // One sample, for a tone of `frequency` hertz, or silence when it is 0.
  float Next(int frequency);

 private:
  double rate_;
  int last_frequency_ = 0;  // keeps the wave going while it fades out
  double phase_ = 0.0;
  double gain_ = 0.0;
  double gain_step_;
  // Filter states: a high-pass near 120 Hz, then two low-pass poles near 4 kHz.
  double high_pass_coefficient_, low_pass_coefficient_;
  double high_in_ = 0.0, high_out_ = 0.0, low1_ = 0.0, low2_ = 0.0;
};

}  // namespace dnasaver
