#include "console/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace dnasaver {
namespace {

TEST(Random, FirstValueAfterSeedZeroAtStart) {
  Random random;
  random.Seed(0.0);
  EXPECT_EQ(random.Next(), 12820163.0f / 16777216.0f);
}

TEST(Random, SeedFoldsTheDoublePatternIntoTheUpperSixteenBits) {
  // Worked from the IEEE-754 patterns: 1.0 is 3FF0 0000 ..., -2.5 is C004 0000 ...,
  // 0.1 is 3FB9 9999 ... (3FB9 xor 9999 = A620).
  struct Case {
    double seed;
    std::uint32_t state;
    std::uint32_t first;
  };
  const Case cases[] = {
      {1.0, 0x3FF000, 12832451},
      {-2.5, 0xC00400, 9671363},
      {0.1, 0xA62000, 5324483},
  };
  for (const auto& c : cases) {
    Random random;
    random.Seed(c.seed);
    EXPECT_EQ(random.state(), c.state) << c.seed;
    EXPECT_EQ(random.Next(), static_cast<float>(c.first) / 16777216.0f) << c.seed;
  }
}

TEST(Random, SeedKeepsTheLowByteOfTheState) {
  Random random;
  random.Next();  // 12820163 = 0xC39EC3
  random.Seed(1.0);
  EXPECT_EQ(random.state(), 0x3FF0C3u);
}

TEST(Random, BelowIsTheExactIntegerPartAndNeverReachesN) {
  Random random;
  random.Seed(0.0);
  EXPECT_EQ(random.Below(79), 60);  // 12820163 * 79 / 2^24 = 60.4
  Random a, b;
  for (int i = 0; i < 100000; ++i) {
    const std::int16_t n = static_cast<std::int16_t>(1 + i % 500);
    const std::int16_t below = a.Below(n);
    const float value = b.Next();
    ASSERT_EQ(below, static_cast<std::int16_t>(std::floor(static_cast<double>(value) * n)));
    ASSERT_GE(below, 0);
    ASSERT_LT(below, n);
  }
}

// The product of the value and n is taken exactly: in single precision it would
// round up to the next integer in rare states (2336068 with n = 79 gives 10, not 11).

TEST(Random, BelowIsExactInEveryStateForTheShowsRanges) {
  for (const std::int16_t n : {5, 16, 17, 24, 79, 500}) {
    // The generator has a full period: 2^24 draws visit every state once.
    Random random;
    int wrong = 0;
    for (std::uint32_t i = 0; i < (1u << 24); ++i) {
      const std::int16_t below = random.Below(n);
      const auto exact = static_cast<std::int16_t>(std::floor(random.state() / 16777216.0 * n));
      if (below != exact && ++wrong <= 3)
        ADD_FAILURE() << "state " << random.state() << ", n " << n;
    }
    EXPECT_EQ(random.state(), 327680u) << "back at the start after a full period";
  }
}

TEST(Random, JumpEqualsStepping) {
  Random stepped;
  stepped.Seed(45296.0);
  std::uint64_t at = 0;
  // Jumps from the seeded state to many counts, checked against one walk through
  // the whole period and past it.
  const std::uint64_t counts[] = {0,     1,       2,        3,        19,       20,       4095,
                                  65536, 1000003, 12345678, 16777215, 16777216, 16777217, 33554435};
  for (const std::uint64_t count : counts) {
    while (at < count) {
      stepped.Next();
      ++at;
    }
    Random jumped;
    jumped.Seed(45296.0);
    jumped.Jump(count);
    ASSERT_EQ(jumped.state(), stepped.state()) << count << " draws";
  }
}

TEST(Random, BackUndoesADraw) {
  Random random;
  random.Seed(1234.5);
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t before = random.state();
    random.Next();
    Random back = random;
    back.Back();
    ASSERT_EQ(back.state(), before) << i;
  }
}

}  // namespace
}  // namespace dnasaver
