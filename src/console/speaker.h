// The speaker: square-wave tones through the sound card. The console's own clock
// decides when each tone starts and how long it lasts; the speaker only plays them,
// a fixed few tens of milliseconds behind, so that no tone is ever cut at its start.
#pragma once

#include <cstdint>
#include <memory>

namespace dnasaver {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone from `start_ns` (on the console's clock) for `length_ns`. Tones come in
  // order; one that starts where the last ended joins it without a gap.
  virtual void Play(int frequency, std::int64_t start_ns, std::int64_t length_ns) = 0;
  // Silence at once; later tones are not played.
  virtual void Stop() = 0;
};

// The sound card's speaker, or nullptr when there is no usable audio: the show then
// runs silently at the same pace. Says nothing on the terminal either way. The audio
// library is loaded here, not at start, so that only the show with tones ever loads it.
// `clock_ns` reads the console's clock; it is called from the audio thread.
std::unique_ptr<Speaker> OpenSpeaker(std::int64_t (*clock_ns)());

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
