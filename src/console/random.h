// The show's random generator, bit for bit the same on every machine.
#pragma once

#include <cstdint>

namespace dnasaver {

// A 24-bit linear congruential generator, bit for bit the same on every machine.
class Random {
 public:
  void Seed(double value);
  float Next() {
    state_ = (16598013u * state_ + 12820163u) & 0xFFFFFFu;
    return static_cast<float>(state_) / 16777216.0f;
  }
  // The integer part of Next() * n, taken exactly: 0 to n - 1.
  std::int16_t Below(std::int16_t n) {
    Next();
    return BelowNow(n);
  }
  // What the last draw gave Below(n), without drawing.
  std::int16_t BelowNow(std::int16_t n) const {
    return static_cast<std::int16_t>((static_cast<std::int64_t>(state_) * n) >> 24);
  }
  // As `draws` calls of Next() would leave it, in a few dozen steps.
  void Jump(std::uint64_t draws);
  // The state before the last draw.
  void Back();
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 327680;
};

}  // namespace dnasaver
