#include "console/random.h"

#include <cstring>

namespace dnasaver {

// The seed word is two 16-bit halves of the value's double-precision pattern
// folded together; it replaces the upper 16 bits of the state.
void Random::Seed(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const auto word = static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFFu);
  state_ = (word << 8) | (state_ & 0xFFu);
}

// x -> a x + c, applied k times, is x -> A x + C: the step composed with itself
// by squaring, one bit of k at a time.
void Random::Jump(std::uint64_t draws) {
  std::uint32_t multiplier = 16598013u, increment = 12820163u;
  std::uint32_t total_multiplier = 1u, total_increment = 0u;
  for (; draws != 0; draws >>= 1) {
    if ((draws & 1u) != 0) {
      total_multiplier = (total_multiplier * multiplier) & 0xFFFFFFu;
      total_increment = (total_increment * multiplier + increment) & 0xFFFFFFu;
    }
    increment = ((multiplier + 1u) * increment) & 0xFFFFFFu;
    multiplier = (multiplier * multiplier) & 0xFFFFFFu;
  }
  state_ = (total_multiplier * state_ + total_increment) & 0xFFFFFFu;
}

// The multiplier is odd, so it has an inverse modulo 2^24.
void Random::Back() {
  constexpr std::uint32_t kInverse = [] {
    std::uint32_t inverse = 16598013u;  // right in the lowest 3 bits; each step doubles that
    for (int i = 0; i < 5; ++i) inverse *= 2u - 16598013u * inverse;
    return inverse & 0xFFFFFFu;
  }();
  state_ = (kInverse * (state_ - 12820163u)) & 0xFFFFFFu;
}

}  // namespace dnasaver
