#include "console/simulated_console.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dnasaver {
namespace {

using Subticks = SimulatedConsole::Subticks;
constexpr Subticks Ticks(std::int64_t n) { return SimulatedConsole::Ticks(n); }

TEST(SimulatedConsole, RepeatedClockReadingsStepOneTickEach) {
  SimulatedConsole console(100.0);
  const float first = console.TimeOfDay();
  EXPECT_EQ(console.Now(), 0);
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
  EXPECT_EQ(f1.str(), std::string("\0;", 2));
  EXPECT_EQ(console.PollKey(), KeyText::Char('x'));
}

TEST(SimulatedConsole, FourTonesFromSilenceHoldTheCallerForThreeTones) {
  SimulatedConsole console;
  for (int i = 0; i < 4; ++i) console.Tone(1000, 2.0f);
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
  EXPECT_EQ(console.Tones().back().start, Ticks(18));
}

TEST(SimulatedConsole, StopsAfterExactlyTheGivenNumberOfOperations) {
  // Every kind of operation counts: drawing, chance and keys alike.
  for (int count = 0; count <= 5; ++count) {
    SimulatedConsole console;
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
namespace {}  // namespace
}  // namespace dnasaver
