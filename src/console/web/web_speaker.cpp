#include "console/web/web_speaker.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// The page's audio context (page.js): its rate while it runs, else 0; its clock;
// a buffer of samples to sound at a context time; silence at once.
EM_JS(int, dnasaver_audio_rate, (), { return DnaPage.audioRate(); });
EM_JS(double, dnasaver_audio_time, (), { return DnaPage.audioTime(); });
EM_JS(void, dnasaver_audio_play, (const float* samples, int count, double when),
      { DnaPage.audioPlay(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), when); });
EM_JS(void, dnasaver_audio_stop, (), { DnaPage.audioStop(); });

namespace dnasaver {

namespace {
WebSpeaker* g_current = nullptr;
// After the last tone: the fade and the filters' ring, then nothing more is made.
constexpr double kTailNs = 30e6;
// Buffers shorter than this wait for more.
constexpr double kShortestNs = 10e6;
}  // namespace

WebSpeaker::WebSpeaker(std::int64_t (*clock_ns)()) : clock_ns_(clock_ns) { g_current = this; }

WebSpeaker::~WebSpeaker() {
  if (g_current == this) g_current = nullptr;
  dnasaver_audio_stop();
}

WebSpeaker* WebSpeaker::Current() { return g_current; }

void WebSpeaker::Play(int frequency, std::int64_t start_ns, std::int64_t length_ns) {
  if (stopped_) return;
  tones_.push_back({frequency, start_ns, start_ns + length_ns});  // the next wait feeds it
}

void WebSpeaker::Stop() {
  stopped_ = true;
  tones_.clear();
  running_ = false;
  dnasaver_audio_stop();
}

bool WebSpeaker::Feed(bool page_hidden) {
  const std::int64_t now = clock_ns_();
  const int rate = page_hidden ? 0 : dnasaver_audio_rate();
  if (rate <= 0) {
    // No sound yet, or none now: the tones pass unheard.
    while (!tones_.empty() && tones_.front().end_ns <= now) tones_.pop_front();
    running_ = false;
    return false;
  }
  if (rate != rate_) {
    rate_ = rate;
    synth_.emplace(rate);
    running_ = false;
  }
  const double target = static_cast<double>(now - kBehindNs);
  const double context_now = dnasaver_audio_time();
  if (!running_) {
    while (!tones_.empty() && static_cast<double>(tones_.front().end_ns) <= target)
      tones_.pop_front();
    if (tones_.empty()) return false;
    running_ = true;
    rendered_ns_ = static_cast<double>(tones_.front().start_ns);
    silent_ns_ = 0;
    when_ = context_now + kAheadSeconds + (rendered_ns_ - static_cast<double>(now)) / 1e9;
  }
  // The two clocks drift apart, or the page slept (a hidden tab): start afresh from
  // where the context's clock stands.
  const double expected = context_now + kAheadSeconds + (rendered_ns_ - static_cast<double>(now)) / 1e9;
  if (std::abs(when_ - expected) > 0.03) when_ = expected;
  // Late (the page was busy elsewhere): what is owed sounds at once, not over what follows.
  when_ = std::max(when_, context_now + 0.005);
  if (target - rendered_ns_ < kShortestNs) return true;
  const double step = 1e9 / rate_;
  const auto count = static_cast<std::size_t>((target - rendered_ns_) / step);
  samples_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = rendered_ns_ + static_cast<double>(i) * step;
    while (!tones_.empty() && static_cast<double>(tones_.front().end_ns) <= t) tones_.pop_front();
    const bool sounding = !tones_.empty() && static_cast<double>(tones_.front().start_ns) <= t;
    silent_ns_ = sounding ? 0 : silent_ns_ + step;
    samples_[i] = synth_->Next(sounding ? tones_.front().frequency : 0);
  }
  dnasaver_audio_play(samples_.data(), static_cast<int>(count), when_);
  rendered_ns_ += static_cast<double>(count) * step;
  when_ += static_cast<double>(count) / rate_;
  if (tones_.empty() && silent_ns_ >= kTailNs) running_ = false;
  return running_ || !tones_.empty();
}

// The speaker the console opens for a show with tones: the browser's.
std::unique_ptr<Speaker> OpenSpeaker(std::int64_t (*clock_ns)()) {
  return std::make_unique<WebSpeaker>(clock_ns);
}

}  // namespace dnasaver
