#include "console/sound/speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/devices.h"
#include "console/monotonic_clock.h"

namespace dnasaver {
namespace {

constexpr int kRate = 48000;

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/dnasaver-" + name + "-" +
         std::to_string(getpid());
}

// Catches what is written to stderr while it lives.
class StderrCapture {
 public:
  StderrCapture() : path_(TempPath("stderr")), saved_(dup(STDERR_FILENO)) {
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  std::string Text() {
    std::fflush(stderr);
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ~StderrCapture() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::remove(path_.c_str());
  }

 private:
  std::string path_;
  int saved_;
};

std::vector<float> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// The console's clock as the speaker sees it: one buffer (480 samples, 10 ms) further
// on at every reading, and the speaker reads it once a buffer. What it plays then
// depends on the buffers alone, not on when the audio thread gets to run.
constexpr std::int64_t kBufferNs = 10'000'000;
std::atomic<std::int64_t> g_buffer_clock{0};
std::int64_t BufferClock() { return g_buffer_clock.fetch_add(kBufferNs); }

void WaitForBufferClock(std::int64_t ns) {
  while (g_buffer_clock.load() < ns) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Rising zero crossings, in samples, with the fraction between samples.
std::vector<double> RisingCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
  std::vector<double> at;
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
      at.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    }
  }
  return at;
}

TEST(Speaker, DiskDriverCapturesTonesAtTheirPitchAndLengthJoinedAndSilentAfterStop) {
  const std::string file = TempPath("audio.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  StderrCapture err;
  auto speaker = OpenSpeaker(&BufferClock);
  ASSERT_NE(speaker, nullptr) << "SDL's disk driver did not open";

  const double length_ns = ToneSubticks(2.0f) * kTickSeconds / kSubticksPerTick * 1e9;
  const int frequencies[] = {1200, 1100, 1000, 900};
  // Far enough ahead that the tones are all known before the first is due, however
  // late this thread runs.
  const std::int64_t start = g_buffer_clock.load() + 500'000'000;
  for (int k = 0; k < 4; ++k) {
    const auto from = start + static_cast<std::int64_t>(k * length_ns);
    const auto to = start + static_cast<std::int64_t>((k + 1) * length_ns);
    speaker->Play(frequencies[k], from, to - from);
  }
  // A long tone after a gap, stopped while it sounds.
  const std::int64_t long_start = start + static_cast<std::int64_t>(4 * length_ns) + 100'000'000;
  speaker->Play(700, long_start, 2'000'000'000);
  ASSERT_LT(g_buffer_clock.load(), start) << "the tones were scheduled too late to be heard whole";
  WaitForBufferClock(long_start + 200'000'000);
  // The first buffer made after Stop read the clock between these two readings.
  const std::int64_t stop_from = g_buffer_clock.load();
  speaker->Stop();
  const std::int64_t stop_to = g_buffer_clock.load();
  WaitForBufferClock(stop_to + 300'000'000);
  speaker.reset();
  EXPECT_EQ(err.Text(), "") << "the speaker keeps quiet on stderr";

  const std::vector<float> x = ReadSamples(file);
  std::remove(file.c_str());
  ASSERT_GT(x.size(), static_cast<std::size_t>(kRate)) << "the driver wrote too little";

  // The four joined tones: from their onset, no silence until the gap before the long tone.
  std::size_t onset = 0;
  while (onset < x.size() && std::abs(x[onset]) < 0.02f) ++onset;
  ASSERT_LT(onset, x.size()) << "nothing but silence";
  std::size_t end = onset, quiet = 0;
  for (std::size_t i = onset; i < x.size(); ++i) {
    if (std::abs(x[i]) < 0.02f) {
      if (++quiet > kRate / 500) break;  // 2 ms of silence
    } else {
      quiet = 0;
      end = i;
    }
  }
  const double samples_per_tone = length_ns * kRate / 1e9;
  const double block_ms = static_cast<double>(end - onset) * 1000.0 / kRate;
  std::printf("four tones: %.2f ms (each %.2f ms asked)\n", block_ms, length_ns / 1e6);
  EXPECT_NEAR(block_ms, 4 * samples_per_tone * 1000.0 / kRate, 4.0)
      << "four tones of 66/32 tick in a row, without a gap";

  // Each tone's pitch in its middle, and where it gives way to the next.
  const auto crossings = RisingCrossings(x, onset, end);
  for (int k = 0; k < 4; ++k) {
    const double from = onset + (k + 0.2) * samples_per_tone,
                 to = onset + (k + 0.8) * samples_per_tone;
    std::vector<double> mine;
    for (double c : crossings) {
      if (c >= from && c <= to) mine.push_back(c);
    }
    ASSERT_GE(mine.size(), 10u) << "tone " << k;
    const double hz = (mine.size() - 1) * kRate / (mine.back() - mine.front());
    std::printf("tone %d: %.1f Hz\n", k, hz);
    EXPECT_NEAR(hz, frequencies[k], frequencies[k] * 0.01) << "tone " << k;
  }
  for (int k = 1; k < 4; ++k) {
    // The first period at the next tone's pitch starts within a couple of periods of the join.
    const double join = onset + k * samples_per_tone;
    double first = -1;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
      const double period = crossings[i] - crossings[i - 1];
      const double hz = kRate / period;
      if (crossings[i - 1] > join - samples_per_tone / 2 &&
          std::abs(hz - frequencies[k]) < std::abs(hz - frequencies[k - 1])) {
        first = crossings[i - 1];
        break;
      }
    }
    EXPECT_NEAR((first - join) * 1000.0 / kRate, 0.0, 2.5) << "join " << k;
  }

  // The long tone sounded until Stop and not after it.
  std::size_t long_onset = end + kRate / 50;
  while (long_onset < x.size() && std::abs(x[long_onset]) < 0.02f) ++long_onset;
  ASSERT_LT(long_onset, x.size()) << "the long tone never sounded";
  std::size_t last_sound = long_onset;
  for (std::size_t i = long_onset; i < x.size(); ++i) {
    if (std::abs(x[i]) >= 0.01f) last_sound = i;
  }
  const double sounded_ms = static_cast<double>(last_sound - long_onset) * 1000.0 / kRate;
  // A buffer read at clock t plays the clock from t - 15 ms (it sounds one buffer on,
  // and the speaker keeps 25 ms behind); the first one made after Stop is silent but
  // for the 2 ms fade.
  const double played_from_ms = static_cast<double>(stop_from - long_start) / 1e6 - 15.0;
  const double played_to_ms = static_cast<double>(stop_to - long_start) / 1e6 - 15.0;
  std::printf("long tone: %.2f ms sounded, Stop in the buffer of %.2f to %.2f ms\n", sounded_ms,
              played_from_ms, played_to_ms);
  EXPECT_LE(sounded_ms, played_to_ms + 4.0) << "Stop silences at once";
  EXPECT_GE(sounded_ms, played_from_ms - 1.0) << "the tone sounded until Stop";
  EXPECT_GT(x.size() - last_sound, static_cast<std::size_t>(kRate / 10)) << "silence follows";
}

TEST(Speaker, NoUsableDeviceMeansNoSpeakerAndNoWordOnStderr) {
  StderrCapture err;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_EQ(OpenSpeaker(&MonotonicNs), nullptr);
  EXPECT_EQ(err.Text(), "");
}

TEST(Speaker, DummyDeviceTakesTonesQuietly) {
  StderrCapture err;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto speaker = OpenSpeaker(&MonotonicNs);
  ASSERT_NE(speaker, nullptr);
  const auto now = MonotonicNs();
  for (int k = 0; k < 100; ++k)
    speaker->Play(1000, now + k * 1'000'000, 1'000'000);  // more than it holds
  speaker->Stop();
  speaker.reset();
  EXPECT_EQ(err.Text(), "");
}

}  // namespace
}  // namespace dnasaver
