#include "console/sound/speaker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdarg>

#include "console/sdl/sdl_library.h"
#include "console/sdl/sdl_threads.h"
#include "console/sound/tone_synth.h"

namespace dnasaver {

namespace {

// ---------------------------------------------------------------- the audio library

// ALSA prints its errors on stderr unless it is given a handler before it starts.
extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietenAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(QuietAlsaError);
  }
  // Stays loaded: SDL's ALSA back end uses this same copy and its handler.
}

// Sends stderr to /dev/null while it lives: sound servers' client libraries print
// their own complaints about missing servers there.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// ---------------------------------------------------------------- the speaker

class SdlSpeaker : public Speaker {
 public:
  SdlSpeaker(const SdlLibrary& sdl, std::int64_t (*clock_ns)()) : sdl_(sdl), clock_ns_(clock_ns) {}

  bool Open() {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 480;  // 10 ms
    want.callback = &SdlSpeaker::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, and the callback
    // always gets exactly this format and buffer size.
    device_ = sdl_.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    rate_ = have.freq;
    buffer_ns_ = static_cast<double>(have.samples) * 1e9 / rate_;
    // Behind the console's clock by two buffers and a little: a tone is always known
    // before the buffer that holds its start is filled.
    delay_ns_ = 2.0 * buffer_ns_ + 5e6;
    synth_ = std::make_unique<ToneSynth>(rate_);
    sdl_.PauseAudioDevice(device_, 0);
    return true;
  }

  ~SdlSpeaker() override {
    if (device_ != 0) sdl_.CloseAudioDevice(device_);
    sdl_.QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Play(int frequency, std::int64_t start_ns, std::int64_t length_ns) override {
    sdl_.LockAudioDevice(device_);
    if (!stopped_ && count_ < tones_.size()) {
      tones_[(first_ + count_) % tones_.size()] = {frequency, start_ns, start_ns + length_ns};
      ++count_;
    }
    sdl_.UnlockAudioDevice(device_);
  }

  void Stop() override {
    sdl_.LockAudioDevice(device_);
    stopped_ = true;
    count_ = 0;
    sdl_.UnlockAudioDevice(device_);
  }

 private:
  struct ScheduledTone {
    int frequency;
    std::int64_t start_ns, end_ns;
  };

  static void Fill(void* self, Uint8* stream, int bytes) {
    static_cast<SdlSpeaker*>(self)->Fill(reinterpret_cast<float*>(stream),
                                         static_cast<std::size_t>(bytes) / sizeof(float));
  }

  // Runs on the audio thread, with the device locked.
  void Fill(float* out, std::size_t samples) {
    // Where this buffer belongs on the console's clock: it starts to sound about
    // one buffer from now, and plays what the console did `delay_ns_` before that.
    const double target = static_cast<double>(clock_ns_()) + buffer_ns_ - delay_ns_;
    const double error = next_ns_ - target;
    if (!started_ || std::abs(error) > 50e6) {
      next_ns_ = target;  // first buffer, or the device stalled: start afresh
      started_ = true;
    } else if (std::abs(error) > 3e6) {
      // The sound card's clock drifts from the console's: lean towards it by one
      // sample a buffer, far too little to hear.
      next_ns_ += error > 0 ? -1e9 / rate_ : 1e9 / rate_;
    }
    const double step = 1e9 / rate_;
    for (std::size_t i = 0; i < samples; ++i) {
      const auto t = static_cast<std::int64_t>(next_ns_ + static_cast<double>(i) * step);
      while (count_ > 0 && tones_[first_].end_ns <= t) {
        first_ = (first_ + 1) % tones_.size();
        --count_;
      }
      const bool sounding = count_ > 0 && tones_[first_].start_ns <= t;
      out[i] = synth_->Next(sounding ? tones_[first_].frequency : 0);
    }
    next_ns_ += static_cast<double>(samples) * step;
  }

  const SdlLibrary& sdl_;
  std::int64_t (*clock_ns_)();
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 48000;
  double buffer_ns_ = 0.0;
  double delay_ns_ = 0.0;
  std::unique_ptr<ToneSynth> synth_;

  // Guarded by the device lock.
  std::array<ScheduledTone, 64> tones_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  bool stopped_ = false;
  // The audio thread's own.
  double next_ns_ = 0.0;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Speaker> OpenSpeaker(std::int64_t (*clock_ns)()) {
  const SdlLibrary* loaded = LoadSdl();
  if (loaded == nullptr) return nullptr;
  const SdlLibrary& sdl = *loaded;
  QuietStderr quiet;
  // The audio thread and the sound server's own start in here: none of them is to run
  // the program's signal handlers, which must wake the main thread's wait.
  const SignalsKeptFromThreads masked;
  QuietenAlsa();
  sdl.SetHint("SDL_AUDIO_DEVICE_APP_NAME", "dnasaver");
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto speaker = std::make_unique<SdlSpeaker>(sdl, clock_ns);
  if (!speaker->Open()) return nullptr;  // its destructor shuts the subsystem down
  return speaker;
}

}  // namespace dnasaver
