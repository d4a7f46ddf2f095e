/*
 * Checks the generator of chance, the clock arithmetic and the simulated console against exact
 * expected numbers. The generator tests follow a 24-bit state through seeding, drawing, jumping
 * and stepping back. Each console test makes its own SimulatedConsole, schedules any keys or
 * limits before the calls they affect, and then reads the simulated time. That time counts in
 * subticks, 32 to a clock tick.
 */
#include "console/devices.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/simulated_console.h"

namespace dnasaver {
namespace {

using Subticks = SimulatedConsole::Subticks;
constexpr Subticks Ticks(std::int64_t n) { return SimulatedConsole::Ticks(n); }

// ------------------------------------------------------------------ chance

TEST(Random, FirstValueAfterSeedZeroAtStart) {
  Random random;
  // The pattern of 0.0 is all zero bits and the fresh state 327680 (0x050000) has a low byte of 0,
  // so the seeded state is 0 and 12820163 is what one draw makes of it.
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
  // Only the top 32 bits of the double take part: 0.1 ends in 9999 999A, and folding in those
  // words too would give A623, not A620. `first` is the state after one draw, the numerator of the
  // value over 2^24.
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
  // A fresh state has a low byte of 0, so one draw comes first to leave C3 there for the seed to
  // keep.
  random.Next();  // 12820163 = 0xC39EC3
  random.Seed(1.0);
  EXPECT_EQ(random.state(), 0x3FF0C3u);
}

TEST(Random, BelowIsTheExactIntegerPartAndNeverReachesN) {
  Random random;
  random.Seed(0.0);
  EXPECT_EQ(random.Below(79), 60);  // 12820163 * 79 / 2^24 = 60.4
  // Both start in the same state, and Below uses up one draw just as Next does, so the pair stays
  // in step. The value has at most 24 significant bits and n at most 9, so their product is exact
  // in a double.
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
      // The count rises only on a mismatch and just the first three are reported, so a broken
      // Below cannot flood the log with millions of failures.
      if (below != exact && ++wrong <= 3)
        ADD_FAILURE() << "state " << random.state() << ", n " << n;
    }
    EXPECT_EQ(random.state(), 327680u) << "back at the start after a full period";
  }
}

// ------------------------------------------------------------------ clock and tone arithmetic

TEST(Clock, SleepLengthsInTicks) {
  EXPECT_EQ(SleepTicks(1), 18);
  EXPECT_EQ(SleepTicks(2), 36);
  // At about 18.2 ticks a second, 3 s is 54.6 ticks and goes up to 55, while 2 s is 36.4 and goes
  // down to 36.
  EXPECT_EQ(SleepTicks(3), 55);
  EXPECT_EQ(SleepTicks(5), 91);
}

TEST(Clock, ToneLengthInThirtySecondsOfATick) {
  EXPECT_EQ(ToneSubticks(2.0f), 66);
  EXPECT_EQ(ToneSubticks(1.0f), 33);
  EXPECT_EQ(ToneSubticks(0.5f), 16);  // 11 * 1.5 = 16.5, rounded down
}

TEST(Clock, TimeOfDayStepsByTicksAndWrapsAtMidnight) {
  EXPECT_EQ(TimeOfDayAtTick(0), 0.0f);
  EXPECT_EQ(TimeOfDayAtTick(1), 0.05f);
  EXPECT_EQ(TimeOfDayAtTick(18), 0.98f);
  EXPECT_NEAR(TimeOfDayAtTick(kTicksPerDay - 1), 86399.94f, 0.001f);
  EXPECT_EQ(TickOfDayAt(86400.0), 0);
  EXPECT_EQ(TickOfDayAt(3600.0), 65543);  // 1573040 / 24 = 65543.3
}

// ------------------------------------------------------------------ the simulated console

TEST(SimulatedConsole, RepeatedClockReadingsStepOneTickEach) {
  SimulatedConsole console(100.0);
  const float first = console.TimeOfDay();
  EXPECT_EQ(console.Now(), 0);
  // A second reading in a row moves time on by one tick. Without that, a loop that does nothing
  // but read the clock, as in WaitSeconds, would never end here.
  const float second = console.TimeOfDay();
  EXPECT_EQ(console.Now(), Ticks(1));
  EXPECT_GT(second, first);
  console.Put("x");  // something in between: the next reading is taken at once
  EXPECT_EQ(console.TimeOfDay(), second);
  EXPECT_EQ(console.Now(), Ticks(1));
}

TEST(SimulatedConsole, SleepEndsOnTheKthTickAfterTheCall) {
  struct Case {
    int seconds;
    Subticks start;
    Subticks end;
  };
  // A sleep ends on a tick boundary. The last case starts one subtick before tick 3, which counts
  // as the first of the 91, so it ends on tick 93.
  const Case cases[] = {
      {1, 0, Ticks(18)},
      {2, 5, Ticks(36)},         // part of a tick gone: still the 36th tick after
      {3, Ticks(1), Ticks(56)},  // started on a tick: that one does not count
      {5, Ticks(2) + 31, Ticks(2 + 91)},
  };
  for (const auto& c : cases) {
    SimulatedConsole console;
    console.Elapse(c.start);
    console.SleepSeconds(c.seconds);
    EXPECT_EQ(console.Now(), c.end) << c.seconds << " s from " << c.start;
  }
}

TEST(SimulatedConsole, KeyDuringSleepEndsItAndStaysQueued) {
  SimulatedConsole console;
  console.PressAtSeconds(2.0, kEscape);
  console.SleepSeconds(5);
  EXPECT_NEAR(console.NowSeconds(), 2.0, 0.002);
  EXPECT_EQ(console.PollKey(), kEscape);
  EXPECT_TRUE(console.PollKey().empty());
}

TEST(SimulatedConsole, KeysQueuedBeforeTheSleepDoNotShortenIt) {
  SimulatedConsole console;
  console.PressAt(0, KeyText::Char('a'));
  console.SleepSeconds(1);
  EXPECT_EQ(console.Now(), Ticks(18));
  EXPECT_EQ(console.PollKey(), KeyText::Char('a'));
}

TEST(SimulatedConsole, ReadKeyWaitsAndGivesCharacterZeroForAnExtendedKey) {
  SimulatedConsole console;
  console.PressAt(Ticks(40), KeyText::Extended(72));
  console.PressAt(Ticks(41), KeyText::Char('b'));
  // The extended key is taken whole: its scan code 72 is not left behind, so the next read gives
  // 'b'. Each read moves time on to the key's arrival.
  EXPECT_EQ(console.ReadKey(), '\0');
  EXPECT_EQ(console.Now(), Ticks(40));
  EXPECT_EQ(console.ReadKey(), 'b');
  EXPECT_THROW(console.ReadKey(), SimulationLimit) << "no key will ever come";
}

TEST(SimulatedConsole, PollKeyGivesKeysOldestFirstAndTwoCharactersForExtendedKeys) {
  SimulatedConsole console;
  console.PressAtPoll(2, KeyText::Extended(59));
  console.PressAtPoll(2, KeyText::Char('x'));
  EXPECT_TRUE(console.PollKey().empty());
  const KeyText f1 = console.PollKey();
  // The length is given because the string starts with a zero character, which would otherwise end
  // it at once; ';' is code 59.
  EXPECT_EQ(f1.str(), std::string("\0;", 2));
  EXPECT_EQ(console.PollKey(), KeyText::Char('x'));
}

TEST(KeyQueue, DropsKeysBeyondItsCapacityButCountsThePress) {
  KeyQueue queue;
  for (int i = 0; i < KeyQueue::kCapacity + 5; ++i)
    queue.Push(KeyText::Char(static_cast<unsigned char>(i)));
  EXPECT_EQ(queue.size(), KeyQueue::kCapacity);
  // The newest keys are the ones dropped: presses() counts them too, while Take gives back the
  // first kCapacity in order.
  EXPECT_EQ(queue.presses(), static_cast<std::uint64_t>(KeyQueue::kCapacity + 5));
  for (int i = 0; i < KeyQueue::kCapacity; ++i) {
    ASSERT_EQ(queue.Take(), KeyText::Char(static_cast<unsigned char>(i)));
  }
  EXPECT_TRUE(queue.Take().empty());
  EXPECT_GE(KeyQueue::kCapacity, 15);
}

TEST(SimulatedConsole, FourTonesFromSilenceHoldTheCallerForThreeTones) {
  SimulatedConsole console;
  for (int i = 0; i < 4; ++i) console.Tone(1000, 2.0f);
  // The first tone starts at once and each later one waits for the one before, so the fourth call
  // returns at 198 subticks, just as its own tone begins.
  EXPECT_EQ(console.Now(), 3 * 66);
  EXPECT_NEAR(console.NowSeconds(), 0.34, 0.005);
  ASSERT_EQ(console.Tones().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(console.Tones()[i], (SimulatedConsole::ToneRecord{i * 66, 1000, 66}));
  }
  // The last tone sounds on until EndProgram stops it.
  EXPECT_THROW(console.EndProgram(), ProgramEnd);
  EXPECT_EQ(console.ToneStoppedAt(), 3 * 66);
  EXPECT_TRUE(console.Ended());
}

TEST(SimulatedConsole, ATonePlaysAtOnceAfterSilence) {
  SimulatedConsole console;
  console.Tone(900, 2.0f);
  console.SleepSeconds(1);
  console.Tone(1100, 2.0f);
  // The first tone lasts 66 subticks and the sleep 18 * 32 = 576, so the second has nothing to
  // wait for.
  EXPECT_EQ(console.Tones().back().start, Ticks(18));
}

TEST(SimulatedConsole, StopsAfterExactlyTheGivenNumberOfOperations) {
  // Every kind of operation counts: drawing, chance and keys alike.
  for (int count = 0; count <= 5; ++count) {
    SimulatedConsole console;
    // The limit strikes before the next operation acts: with 2, 'A' is on the screen, RandomBelow
    // throws and `made` stays 2.
    console.StopAfterOperations(count);
    int made = 0;
    try {
      console.SetColour(2, 0);
      ++made;
      console.Put("A");
      ++made;
      console.RandomBelow(5);
      ++made;
      console.PollKey();
      ++made;
      console.Put("B");
      ++made;
      console.Put("C");
      ++made;
    } catch (const SimulationLimit&) {
    }
    EXPECT_EQ(made, count);
    EXPECT_EQ(console.screen().At(1, 1).character, count >= 2 ? 'A' : ' ') << count;
    EXPECT_EQ(console.screen().At(1, 2).character, count >= 5 ? 'B' : ' ') << count;
    EXPECT_EQ(console.screen().At(1, 3).character, ' ') << "the sixth operation never ran";
  }
}

TEST(SimulatedConsole, EscapeDuringFiveSecondSleep) {
  SimulatedConsole console;
  console.PressAtSeconds(0.5, kEscape);
  console.SleepSeconds(5);
  const KeyText key = console.PollKey();
  EXPECT_EQ(key.size(), 1);
  EXPECT_EQ(key[0], 27);
}

}  // namespace
}  // namespace dnasaver

namespace dnasaver {
namespace {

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
    // Back works on a copy, so the walk itself goes on forward.
    Random back = random;
    back.Back();
    ASSERT_EQ(back.state(), before) << i;
  }
}

}  // namespace
}  // namespace dnasaver
