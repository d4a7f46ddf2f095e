/*
 * Checks the four-slot letter stream by forecasting it: a copy of the seeded generator gives the
 * coming picks, a round runs, and slots and screen are compared with the forecast. A pick of 0
 * keeps what the slot holds, while 1 to 4 put in A, C, T or G, so letters carry over between
 * rounds. Seeding must come before the copy is taken, and the copy before the round. The last test
 * counts picks over many rounds instead.
 */
#include "show/letter_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;

// The pick a generator in this state gives next.
int NextPick(Random copy) { return copy.Below(5); }

TEST(LetterStream, SlotsStayEmptyUntilTheirFirstNonZeroPick) {
  // Find a seed whose first round has a zero pick for slot 1.
  for (int seed = 0; seed < 200; ++seed) {
    SimulatedShow run;
    run.console.SeedRandom(seed);
    // The generator is passed by value, so this peek leaves the console's own draws for
    // StreamRound.
    if (NextPick(run.console.random()) != 0) continue;
    StreamRound(run.show);
    EXPECT_EQ(run.show.SlotPicks[0], 0);
    EXPECT_EQ(run.show.LetterSlots[0], 0);
    int written = 0;
    for (int s = 0; s < 4; ++s) written += run.show.SlotPicks[s] != 0;
    // Picks 0, 3, 0, 1 would write two letters and leave the cursor in column 3.
    EXPECT_EQ(run.screen().CursorColumn(), 1 + written) << "an empty slot writes nothing";
    return;
  }
  FAIL() << "no seed with a zero first pick";
}

TEST(LetterStream, RoundsUseFourDrawsAndZeroPicksRewriteTheOldLetter) {
  SimulatedShow run;
  run.console.SeedRandom(7.0);
  Random mirror = run.console.random();
  std::array<char, 4> slots{};
  std::string expected;
  bool saw_zero_with_letter = false;
  for (int round = 0; round < 200; ++round) {
    std::array<int, 4> picks{};
    for (int& pick : picks) pick = mirror.Below(5);
    for (int s = 0; s < 4; ++s) {
      if (picks[s] == 0 && slots[s] != 0) saw_zero_with_letter = true;
      if (picks[s] != 0) slots[s] = "\0ACTG"[picks[s]];
    }
    for (char slot : slots) {
      if (slot != 0) expected += slot;
    }
    StreamRound(run.show);
    for (int s = 0; s < 4; ++s) ASSERT_EQ(run.show.SlotPicks[s], picks[s]);
    ASSERT_EQ(run.show.LetterSlots, slots);
  }
  EXPECT_TRUE(saw_zero_with_letter);
  // Equal states show that the 200 rounds took exactly 800 draws.
  EXPECT_EQ(run.console.random().state(), mirror.state());
  std::string on_screen;
  // At most 800 letters fill ten rows of 80, so the whole stream can be read back.
  for (int row = 1; row <= 10; ++row) on_screen += run.screen().RowText(row);
  EXPECT_EQ(on_screen.substr(0, expected.size()), expected);
}

TEST(LetterStream, AllZeroPicksWriteTheSameFourLettersAgain) {
  SimulatedShow run;
  run.show.LetterSlots = {'G', 'A', 'T', 'C'};
  // Find a generator state whose next four picks are all 0.
  for (std::uint32_t seed = 0;; ++seed) {
    run.console.SeedRandom(seed);
    Random probe = run.console.random();
    if (probe.Below(5) == 0 && probe.Below(5) == 0 && probe.Below(5) == 0 && probe.Below(5) == 0)
      break;
    ASSERT_LT(seed, 100000u);
  }
  run.console.Locate(2, 1);
  StreamRound(run.show);
  EXPECT_EQ(run.screen().RowText(2).substr(0, 5), "GATC ");
}

TEST(LetterStream, TheFourLettersComeInEqualShares) {
  SimulatedShow run;
  run.console.SeedRandom(1234.5);
  int counts[5] = {};
  for (int round = 0; round < 25000; ++round) {
    PickLetters(run.show);
    UpdateSlots(run.show, [&counts](int pick) { ++counts[pick]; });
  }
  // 100000 draws over five values give 20000 each; 600 is nearly five standard deviations.
  for (int pick = 1; pick <= 4; ++pick) EXPECT_NEAR(counts[pick], 20000, 600) << pick;
}

}  // namespace
}  // namespace dnasaver
