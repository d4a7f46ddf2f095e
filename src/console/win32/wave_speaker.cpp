// The speaker on Windows: the tones' samples from ToneSynth, through waveOut. A
// thread of its own keeps a few short buffers queued and refills each as it comes
// back, playing what the console asked for a fixed delay before.
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/sound/speaker.h"
#include "console/sound/tone_synth.h"

namespace dnasaver {

namespace {

constexpr int kRate = 48000;
constexpr int kBufferSamples = 480;  // 10 ms
constexpr int kBuffers = 4;

class WaveSpeaker : public Speaker {
 public:
  explicit WaveSpeaker(std::int64_t (*clock_ns)()) : clock_ns_(clock_ns), synth_(kRate) {}

  bool Open() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake_ == nullptr) return false;
    if (waveOutOpen(&out_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(wake_), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      out_ = nullptr;
      return false;
    }
    for (int i = 0; i < kBuffers; ++i) {
      WAVEHDR& header = headers_[static_cast<std::size_t>(i)];
      header.lpData = reinterpret_cast<LPSTR>(samples_[static_cast<std::size_t>(i)].data());
      header.dwBufferLength = kBufferSamples * 2;
      waveOutPrepareHeader(out_, &header, sizeof header);
      header.dwFlags |= WHDR_DONE;  // free to fill
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  ~WaveSpeaker() override {
    if (thread_.joinable()) {
      quit_ = true;
      SetEvent(wake_);
      thread_.join();
    }
    if (out_ != nullptr) {
      waveOutReset(out_);
      for (WAVEHDR& header : headers_) waveOutUnprepareHeader(out_, &header, sizeof header);
      waveOutClose(out_);
    }
    if (wake_ != nullptr) CloseHandle(wake_);
  }

  void Play(int frequency, std::int64_t start_ns, std::int64_t length_ns) override {
    const std::lock_guard lock(mutex_);
    if (!stopped_ && count_ < tones_.size()) {
      tones_[(first_ + count_) % tones_.size()] = {frequency, start_ns, start_ns + length_ns};
      ++count_;
    }
  }

  void Stop() override {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    count_ = 0;
  }

 private:
  struct ScheduledTone {
    int frequency;
    std::int64_t start_ns, end_ns;
  };

  void Run() {
    while (!quit_) {
      for (std::size_t i = 0; i < headers_.size(); ++i) {
        WAVEHDR& header = headers_[i];
        if ((header.dwFlags & WHDR_DONE) == 0) continue;
        header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        Fill(samples_[i].data());
        waveOutWrite(out_, &header, sizeof header);
      }
      WaitForSingleObject(wake_, 100);
    }
  }

  // As the SDL speaker does: each buffer belongs where it will sound on the console's
  // clock, behind it by the buffers queued and a little, so that every tone is known
  // before the buffer holding its start is filled.
  void Fill(std::int16_t* out) {
    constexpr double kBufferNs = kBufferSamples * 1e9 / kRate;
    constexpr double kDelayNs = kBuffers * kBufferNs + 5e6;
    const double target = static_cast<double>(clock_ns_()) + (kBuffers - 1) * kBufferNs - kDelayNs;
    const double error = next_ns_ - target;
    if (!started_ || std::abs(error) > 50e6) {
      next_ns_ = target;
      started_ = true;
    } else if (std::abs(error) > 3e6) {
      next_ns_ += error > 0 ? -1e9 / kRate : 1e9 / kRate;
    }
    const double step = 1e9 / kRate;
    const std::lock_guard lock(mutex_);
    for (int i = 0; i < kBufferSamples; ++i) {
      const auto t = static_cast<std::int64_t>(next_ns_ + i * step);
      while (count_ > 0 && tones_[first_].end_ns <= t) {
        first_ = (first_ + 1) % tones_.size();
        --count_;
      }
      const bool sounding = count_ > 0 && tones_[first_].start_ns <= t;
      const float sample = synth_.Next(sounding ? tones_[first_].frequency : 0);
      out[i] = static_cast<std::int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, sample)) * 32767.0f));
    }
    next_ns_ += kBufferSamples * step;
  }

  std::int64_t (*clock_ns_)();
  HWAVEOUT out_ = nullptr;
  HANDLE wake_ = nullptr;
  std::array<WAVEHDR, kBuffers> headers_{};
  std::array<std::array<std::int16_t, kBufferSamples>, kBuffers> samples_{};
  std::thread thread_;
  std::atomic<bool> quit_{false};

  std::mutex mutex_;  // guards the tones
  std::array<ScheduledTone, 64> tones_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  bool stopped_ = false;
  // The audio thread's own.
  ToneSynth synth_;
  double next_ns_ = 0.0;
  bool started_ = false;
};

}  // namespace

// No sound device (as under Wine without one): nullptr, and the show runs silently
// at the same pace.
std::unique_ptr<Speaker> OpenSpeaker(std::int64_t (*clock_ns)()) {
  auto speaker = std::make_unique<WaveSpeaker>(clock_ns);
  if (!speaker->Open()) return nullptr;
  return speaker;
}

}  // namespace dnasaver
