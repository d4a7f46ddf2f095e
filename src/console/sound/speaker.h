// The speaker: square-wave tones through the sound card. The console's own clock
// decides when each tone starts and how long it lasts; the speaker only plays them,
// a fixed few tens of milliseconds behind, so that no tone is ever cut at its start.
//
// This folder holds the sound of every console on the real clock: the Speaker
// interface and the sound card's speaker through SDL2 (here), and the synthesis of
// the tones' samples (tone_synth.h), which needs no SDL, for any other audio output.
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

}  // namespace dnasaver
