// Tones through the browser's Web Audio: the samples the project's ToneSynth makes,
// at the audio context's rate, handed over as short buffers queued back to back on
// the context's clock. The console's clock decides when each tone starts and how
// long it lasts; the speaker plays them a fixed few tens of milliseconds behind.
// Browsers give sound only after a user gesture: until the page has one, tones pass
// in silence at the same pace.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "console/sound/speaker.h"
#include "console/sound/tone_synth.h"

namespace dnasaver {

class WebSpeaker : public Speaker {
 public:
  explicit WebSpeaker(std::int64_t (*clock_ns)());
  ~WebSpeaker() override;

  // The speaker the console opened, or nullptr: the console's waits feed it.
  static WebSpeaker* Current();

  void Play(int frequency, std::int64_t start_ns, std::int64_t length_ns) override;
  void Stop() override;
  // Hands the browser the samples up to shortly before now; whether there is more to
  // come, so that the console wakes again soon. A hidden page, which wakes too seldom
  // to keep the sound going, is silent: its tones pass unheard.
  bool Feed(bool page_hidden);

  // Console time behind which samples are made: a tone is always known by then.
  static constexpr std::int64_t kBehindNs = 15'000'000;
  // Context time ahead of the context's clock at which they are queued.
  static constexpr double kAheadSeconds = 0.06;

 private:
  struct Scheduled {
    int frequency;
    std::int64_t start_ns, end_ns;
  };

  std::int64_t (*clock_ns_)();
  std::deque<Scheduled> tones_;
  bool stopped_ = false;
  int rate_ = 0;
  std::optional<ToneSynth> synth_;
  bool running_ = false;     // samples are being handed over
  double rendered_ns_ = 0;   // console time up to which they have been
  double when_ = 0;          // the context time at which that one sounds
  double silent_ns_ = 0;     // silence made since the last tone ended
  std::vector<float> samples_;
};

}  // namespace dnasaver
