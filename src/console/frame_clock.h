// When a frame is taken. A display shows what the screen holds at the instant it
// scans it, whatever the show is doing then, so the consoles look at the clock
// every so many console operations and take a frame at the first look after one
// falls due. Every console uses these rules; only the clock differs.
#pragma once

#include <cstdint>

namespace dnasaver {

// About 60 frames a second.
inline constexpr std::int64_t kFrameNs = 1'000'000'000 / 60;

class FrameClock {
 public:
  // Whether a frame is due at `now_ns`; if so, the next one is due a frame later.
  bool Due(std::int64_t now_ns) {
    if (now_ns < next_ns_) return false;
    next_ns_ = now_ns + kFrameNs;
    return true;
  }
  // A frame was just taken some other way (inside a wait).
  void Taken(std::int64_t now_ns) { next_ns_ = now_ns + kFrameNs; }

 private:
  std::int64_t next_ns_ = 0;
};

// How many console operations pass between two looks at the clock. The count
// varies from look to look: a fixed count that shares a factor with a loop's
// length would look at the same step of the loop every time, and a show whose
// loop clears the screen at that step would only ever be seen blank.
class LookInterval {
 public:
  static constexpr int kShortest = 128;
  static constexpr int kSpread = 256;  // counts from kShortest to kShortest + kSpread - 1

  int Next() {
    // xorshift32: cheap, and its own, so the show's generator is never touched.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return kShortest + static_cast<int>(state_ % kSpread);
  }

 private:
  std::uint32_t state_ = 2463534242u;
};

}  // namespace dnasaver
