#include "console/simulated_console.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/timing.h"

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

// The console holds its caller in virtual time for as long as the timing rules
// (tested on their own in timing_test) say: a sleep to its end, a tone's caller
// until the tone before has sounded; and it records each tone as it starts.
TEST(SimulatedConsole, SleepsAndTonesHoldTheCallerAsTheTimingRulesSay) {
  struct Sleep {
    int seconds;
    Subticks start;
  };
  // From a tick's start, part of a tick in, on a later tick, and near a tick's end.
  for (const Sleep& c : {Sleep{1, 0}, Sleep{2, 5}, Sleep{3, Ticks(1)}, Sleep{5, Ticks(2) + 31}}) {
    SimulatedConsole console;
    Timing rules(kSubticksPerTick);
    console.Elapse(c.start);
    console.SleepSeconds(c.seconds);
    EXPECT_EQ(console.Now(), rules.SleepEnd(c.start, c.seconds)) << c.seconds << " s from " << c.start;
  }

  // Four tones from silence: the caller waits for three of them; EndProgram stops the last.
  {
    SimulatedConsole console;
    Timing rules(kSubticksPerTick);
    std::vector<SimulatedConsole::ToneRecord> want;
    for (int i = 0; i < 4; ++i) {
      const Timing::Tone tone = rules.NextTone(console.Now(), 2.0f);
      want.push_back({tone.start, 1000 + i, tone.length});
      console.Tone(1000 + i, 2.0f);
      EXPECT_EQ(console.Now(), tone.start) << "tone " << i;
    }
    EXPECT_GT(console.Now(), 0) << "the caller waited";
    EXPECT_EQ(console.Tones(), want);
    EXPECT_THROW(console.EndProgram(), ProgramEnd);
    EXPECT_EQ(console.ToneStoppedAt(), want.back().start);
    EXPECT_TRUE(console.Ended());
  }

  // After a sleep's silence a tone starts at once, and ending the program then stops nothing.
  {
    SimulatedConsole console;
    console.Tone(900, 2.0f);
    console.SleepSeconds(1);
    const Subticks woke = console.Now();
    console.Tone(1100, 2.0f);
    EXPECT_EQ(console.Now(), woke);
    EXPECT_EQ(console.Tones().back().start, woke);
    console.SleepSeconds(1);
    EXPECT_THROW(console.EndProgram(), ProgramEnd);
    EXPECT_EQ(console.ToneStoppedAt(), -1);
  }
}

// A key pressed during a sleep ends it at the moment it comes, and waits in the
// queue for the show.
TEST(SimulatedConsole, AKeyDuringASleepEndsItThereAndStaysQueued) {
  struct Case {
    double pressed;  // seconds
    KeyText key;
  };
  for (const Case& c : {Case{2.0, kEscape}, Case{0.5, kEscape}, Case{0.5, KeyText::Char('q')}}) {
    SimulatedConsole console;
    console.PressAtSeconds(c.pressed, c.key);
    console.SleepSeconds(5);
    EXPECT_NEAR(console.NowSeconds(), c.pressed, 0.002);
    EXPECT_EQ(console.PollKey(), c.key);
    EXPECT_TRUE(console.PollKey().empty());
  }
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

}  // namespace
}  // namespace dnasaver
