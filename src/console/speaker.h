// The speaker: square-wave tones through the sound card. The console's own clock
// decides when each tone starts and how long it lasts; the speaker only plays them.
#pragma once

#include <cstdint>
#include <memory>

namespace dnasaver {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone from `start_ns` (the console's monotonic clock) for `length_ns`.
  virtual void Play(int frequency, std::int64_t start_ns, std::int64_t length_ns) = 0;
  // Silence at once.
  virtual void Stop() = 0;
};

// The sound card's speaker, or nullptr when there is no usable audio: the show
// then runs silently at the same pace. Says nothing on the terminal either way.
// `now_ns` reads the console's clock.
std::unique_ptr<Speaker> OpenSpeaker(std::int64_t (*now_ns)());

}  // namespace dnasaver
