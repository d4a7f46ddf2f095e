#include "modes/name_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "show/intro_menu.h"
#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;
using testing::Ticks;

struct Placement {
  int column, row, colour, pick;
};

// The placements of one chain, drawn from a copy of the generator; `restarts` counts
// the placements thrown away for a zero column or row, `written` the words written.
struct ChainPlan {
  std::vector<Placement> written;
  int restarts = 0;
  bool restart_after_words = false;
};

ChainPlan PlanChain(Random& random) {
  ChainPlan plan;
  int placement = 1;
  while (placement <= 7) {
    Placement p{random.Below(79), random.Below(24), random.Below(17), random.Below(5)};
    if (p.column == 0 || p.row == 0) {
      ++plan.restarts;
      if (placement > 1) plan.restart_after_words = true;
      placement = 1;
      continue;
    }
    plan.written.push_back(p);
    ++placement;
  }
  return plan;
}

// The words by pick, spelt as the show spells them: the expected screens are built
// from these, not from the show's own table.
constexpr std::string_view kWords[] = {"Deoxyrilonucleicacid", "Ademine", "Cytasine", "Thynine",
                                       "Guanine"};

TEST(NameChain, DrawsInOrderRestartsKeepWordsAndEveryWordIsWrittenWhereItWasDrawn) {
  int chains_with_restart = 0, more_than_seven = 0, scrolled = 0, invisible = 0;
  int last_column = 0, last_row = 0;
  for (int seed = 0; seed < 300; ++seed) {
    SimulatedShow run;
    run.console.SeedRandom(seed);
    Random mirror = run.console.random();
    const ChainPlan plan = PlanChain(mirror);

    // The same writes on a screen of its own.
    Screen want;
    for (const auto& p : plan.written) {
      last_column += p.column == 78;
      last_row += p.row == 23;
      want.SetColour(p.colour, 0);
      want.Locate(p.row, p.column);
      want.PutLine(kWords[p.pick]);
      const auto end = p.column + static_cast<int>(kWords[p.pick].size()) - 1;
      if (p.row == 23 && end > 80) ++scrolled;
      if (p.colour == 0 || p.colour == 16) ++invisible;
    }
    NameChain(run.show);
    ASSERT_EQ(run.console.random().state(), mirror.state()) << "seed " << seed;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(run.screen().At(row, column), want.At(row, column))
            << "seed " << seed << " row " << row << " column " << column << "\n"
            << run.screen().Dump();
      }
    }
    chains_with_restart += plan.restarts > 0;
    more_than_seven += plan.restart_after_words;
  }
  // The cases worth having were met among these seeds.
  EXPECT_GT(chains_with_restart, 50);
  EXPECT_GT(more_than_seven, 20);
  EXPECT_GT(scrolled, 0);
  EXPECT_GT(invisible, 0);
  EXPECT_GT(last_column, 0) << "a word drawn at the last column a placement gives";
  EXPECT_GT(last_row, 0) << "a word drawn on the last row a placement gives";
}

// Mode D placement by placement against what the generator says it writes: at the
// start of every placement the screen holds the words of the chain so far, drawn
// where their draws put them; a zero column or row starts the chain over and keeps
// its words; after seven words the screen is cleared in the pair in force.
TEST(FastNamesMode, EveryPlacementWritesWhatTheGeneratorDrewAndSevenWordsEndAChain) {
  struct Enough {};
  for (const double time_of_day : {0.0, 40000.0, 86399.0}) {
    SimulatedShow run(time_of_day);
    run.StartUpChoosing('D');
    Screen want;
    Random mirror;
    int placements = 0, words = 0, chains = 0, restarts_after_words = 0;
    run.console.OnWork([&] {
      if (placements++ == 0) {  // the opening's screen, and the generator as the mode left it
        want = run.screen();
        mirror = run.console.random();
      }
      if (run.console.random().state() != mirror.state() || run.screen().Dump() != want.Dump()) {
        ADD_FAILURE() << "at placement " << placements << " of mode D, " << words
                      << " words into chain " << chains + 1 << ", from " << time_of_day << ":\n"
                      << run.screen().Dump() << "\nwhere the generator's draws give\n"
                      << want.Dump();
        throw Enough{};
      }
      const Placement p{mirror.Below(79), mirror.Below(24), mirror.Below(17), mirror.Below(5)};
      if (p.column == 0 || p.row == 0) {
        restarts_after_words += words > 0;
        words = 0;
        return;
      }
      want.SetColour(p.colour, 0);
      want.Locate(p.row, p.column);
      want.PutLine(kWords[p.pick]);
      if (++words == 7) {
        want.ClearScreen();
        words = 0;
        if (++chains == 400) throw Enough{};
      }
    });
    EXPECT_THROW(FastNamesMode(run.show), Enough);
    EXPECT_GT(restarts_after_words, 20) << "chains that restarted after some words";
  }
}

TEST(FastNamesMode, ChainClearAndKeyCheckEndOnAClearedScreen) {
  SimulatedShow run(40000.0);
  run.StartUpChoosing('d');
  const auto menu_done = run.console.Now();
  run.console.PressAtPoll(3, KeyText::Char('z'));
  run.console.PressAtPoll(3, kEscape);
  const int status = run.RunToEnd([&] { FastNamesMode(run.show); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.console.Polls(), 4);
  EXPECT_EQ(run.console.Now(), menu_done + Ticks(18)) << "only the highlight waits";
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.screen().RowText(row), std::string(80, ' '));
  EXPECT_EQ(run.screen().CursorRow(), 1);
  EXPECT_EQ(run.screen().CursorColumn(), 1);
}

TEST(SleepNamesMode, HoldsEachChainASecondAndAKeyCutsTheHoldShort) {
  SimulatedShow run(40000.0);
  run.StartUpChoosing('E');
  const auto opened = run.console.Now() + Ticks(18 + 36);
  Random mirror = run.console.random();
  const ChainPlan first = PlanChain(mirror);

  std::vector<Screen> held;
  run.console.OnSleep([&](int) { held.push_back(run.screen()); });
  // Escape in the middle of the third chain's hold.
  run.console.PressAt(opened + 2 * Ticks(18) + Ticks(9), kEscape);
  run.RunToEnd([&] { SleepNamesMode(run.show); });
  ASSERT_EQ(held.size(), 5u);  // the opening's two holds, then three chains
  EXPECT_EQ(run.console.Now(), opened + 2 * Ticks(18) + Ticks(9));
  EXPECT_EQ(run.console.Polls(), 3);
  EXPECT_EQ(run.screen().RowText(1), std::string(80, ' '));

  // During the first hold the label still stands wherever no word covers it.
  const Screen& first_hold = held[2];
  Screen want = held[1];
  for (const auto& p : first.written) {
    want.SetColour(p.colour, 0);
    want.Locate(p.row, p.column);
    want.PutLine(NameWords[static_cast<std::size_t>(p.pick)]);
  }
  EXPECT_EQ(first_hold.Dump(), want.Dump());
  EXPECT_NE(held[1].RowText(1).find("SLEEP!"), std::string::npos);
}

}  // namespace
}  // namespace dnasaver
