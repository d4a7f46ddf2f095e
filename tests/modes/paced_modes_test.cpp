// Modes A and D kept to a pace: the work no frame shows is jumped over, and what
// is left must be, bit for bit, what doing every round or placement leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "modes/letter_modes.h"
#include "modes/name_modes.h"
#include "show/letter_stream.h"
#include "show/openings.h"
#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;

// Everything a later frame or round depends on.
struct State {
  std::string cells;  // character, foreground and background of every cell
  int row = 0, column = 0, foreground = 0, background = 0;
  std::array<char, 4> slots{};
  std::uint32_t generator = 0;
  bool operator==(const State&) const = default;
};

State StateOf(SimulatedShow& run) {
  State state;
  const Screen& screen = run.screen();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      state.cells += static_cast<char>(cell.character);
      state.cells += static_cast<char>(cell.foreground);
      state.cells += static_cast<char>(cell.background);
    }
  }
  state.row = screen.CursorRow();
  state.column = screen.CursorColumn();
  state.foreground = screen.Foreground();
  state.background = screen.Background();
  state.slots = run.show.LetterSlots;
  state.generator = run.console.random().state();
  return state;
}

// Mode A up to where it may first jump, as the mode gets there itself (its opening,
// then rounds until the screen is full of four-letter rounds), then `extra` rounds more.
void StartFastMode(SimulatedShow& run, int extra) {
  struct AtTheLoop {};
  run.StartUpChoosing('A');
  run.console.OnWork([] { throw AtTheLoop{}; });
  EXPECT_THROW(FastMode(run.show), AtTheLoop);
  run.console.OnWork([] {});
  for (int i = 0; i < extra; ++i) StreamRound(run.show);
}

TEST(PacedFastMode, AJumpThenTheShownRoundsEqualEveryRoundOneByOne) {
  for (const double time_of_day : {0.0, 1234.56, 45296.0, 86399.9}) {
    for (const int extra : {0, 7, 13, 333}) {
      for (const std::int64_t rounds : {20, 40, 100, 480, 500, 2000, 12340, 1000000}) {
        SimulatedShow jumped(time_of_day), stepped(time_of_day);
        StartFastMode(jumped, extra);
        StartFastMode(stepped, extra);
        ASSERT_EQ(StateOf(jumped), StateOf(stepped));

        JumpRounds(jumped.show, rounds);
        for (std::int64_t i = 0; i < rounds; ++i) StreamRound(stepped.show);
        EXPECT_EQ(jumped.show.LetterSlots, stepped.show.LetterSlots) << rounds << " rounds";
        EXPECT_EQ(jumped.show.SlotPicks, stepped.show.SlotPicks);
        for (int i = 0; i < 500; ++i) {
          StreamRound(jumped.show);
          StreamRound(stepped.show);
        }
        const State a = StateOf(jumped), b = StateOf(stepped);
        ASSERT_EQ(a, b) << "jump of " << rounds << " rounds, " << extra << " extra, at "
                        << time_of_day << "\n"
                        << jumped.screen().Dump() << "\n"
                        << stepped.screen().Dump();
      }
    }
  }
}

// Mode D from its opening, `chains` whole chains and `placements` placements into
// the next, counting the placements so the plain run can stop where the jump ended.
struct NamesRun {
  SimulatedShow run;
  int placement = 1;  // of the chain under way
  std::int64_t placements = 0;

  explicit NamesRun(double time_of_day) : run(time_of_day) {
    run.StartUpChoosing('D');
    ModeOpening(run.show, 'D');
  }
  // One placement as NameChain makes it; a chain's end clears the screen.
  void Place() {
    Console& console = run.console;
    const int column = console.RandomBelow(79);
    const int row = console.RandomBelow(24);
    const int colour = console.RandomBelow(17);
    const int pick = console.RandomBelow(5);
    ++placements;
    if (column == 0 || row == 0) {
      placement = 1;
      return;
    }
    console.SetColour(colour, 0);
    console.Locate(row, column);
    console.PutLine(NameWords[static_cast<std::size_t>(pick)]);
    if (++placement > 7) {
      console.ClearScreen();
      placement = 1;
    }
  }
};

TEST(PacedFastNamesMode, AJumpRunOnToTheChainsEndEqualsEveryPlacementOneByOne) {
  for (const double time_of_day : {0.0, 777.0, 45296.0, 86399.9}) {
    for (const int start : {0, 1, 3, 6, 50}) {
      for (const std::int64_t jump : {1, 2, 5, 40, 160, 1000, 99999, 400000}) {
        NamesRun jumped(time_of_day), stepped(time_of_day);
        for (int i = 0; i < start; ++i) {
          jumped.Place();
          stepped.Place();
        }
        const std::int64_t past = FinishChainAfterJump(jumped.run.console, jump);
        jumped.run.console.ClearScreen();
        ASSERT_GT(past, jump);
        while (stepped.placements < start + past) stepped.Place();
        EXPECT_EQ(stepped.placement, 1) << "the jump's run ended on the end of a chain";
        ASSERT_EQ(StateOf(jumped.run), StateOf(stepped.run))
            << "jump of " << jump << " placements from placement " << start << " at "
            << time_of_day;
      }
    }
  }
}

// A paced run next to a plain one from the same start. Every frame of the paced run
// must be a screen that the plain run holds at some point: the point where the plain
// run's generator stands where the paced one's does.
// `pace` is the fastest the paced run goes, in units a second; `keep_pace` sets its
// console's pace before the mode starts, and is called again as each unit begins.
template <class Mode, class KeepPace>
void ExpectEveryPacedFrameInThePlainRun(char key, Mode mode, double pace, int frames_wanted,
                                        KeepPace keep_pace) {
  struct Frame {
    std::uint32_t generator;
    std::string screen;
    int cursor_row, cursor_column;
  };
  struct Enough {};
  auto picture = [](const Screen& screen) {
    std::string cells;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = screen.At(row, column);
        cells += static_cast<char>(cell.character);
        cells += static_cast<char>(cell.foreground);
      }
    }
    return cells;
  };

  std::deque<Frame> frames;
  {
    SimulatedShow paced(45296.0);
    paced.StartUpChoosing(key);
    keep_pace(paced.console);
    bool in_mode = false;
    paced.console.OnWork([&] {
      in_mode = true;
      keep_pace(paced.console);
    });
    paced.console.OnFrame([&](const Screen& screen, std::int64_t) {
      if (!in_mode) return;  // the opening's frames
      frames.push_back({paced.console.random().state(), picture(screen), screen.CursorRow(),
                        screen.CursorColumn()});
      if (static_cast<int>(frames.size()) == frames_wanted) throw Enough{};
    });
    EXPECT_THROW(mode(paced.show), Enough);
  }
  ASSERT_EQ(static_cast<int>(frames.size()), frames_wanted);
  const std::uint64_t work_per_frame = static_cast<std::uint64_t>(pace / 60);

  SimulatedShow plain(45296.0);
  plain.StartUpChoosing(key);
  int matched = 0;
  std::uint64_t units = 0;
  plain.console.OnWork([&] {
    ++units;
    // The generator cycles through 2^24 states: look for the frame's state only
    // around where its time puts it.
    while (!frames.empty() && plain.console.random().state() == frames.front().generator) {
      const Frame& frame = frames.front();
      const Screen& screen = plain.screen();
      if (picture(screen) == frame.screen && screen.CursorRow() == frame.cursor_row &&
          screen.CursorColumn() == frame.cursor_column) {
        ++matched;
        frames.pop_front();
      } else {
        break;
      }
    }
    if (frames.empty()) throw Enough{};
    if (units > work_per_frame * static_cast<std::uint64_t>(frames_wanted + 2)) {
      throw std::runtime_error("a paced frame that the plain run never holds");
    }
  });
  EXPECT_THROW(mode(plain.show), Enough);
  EXPECT_EQ(matched, frames_wanted);
}

TEST(PacedFastMode, EveryFrameIsAScreenOfThePlainRun) {
  // 60,000 rounds a second: a jump of about 500 rounds before each frame.
  ExpectEveryPacedFrameInThePlainRun('A', FastMode, 60000.0, 120, [](SimulatedConsole& console) {
    if (console.WorkDone() == 0) console.SetPace(60000.0);
  });
}

TEST(PacedFastNamesMode, EveryFrameIsAScreenOfThePlainRun) {
  ExpectEveryPacedFrameInThePlainRun('D', FastNamesMode, 30000.0, 120,
                                     [](SimulatedConsole& console) {
                                       if (console.WorkDone() == 0) console.SetPace(30000.0);
                                     });
}

// And so while the pace follows a machine that slows down and speeds up: the
// operation cost changes every half second between 500 ns and 1.5 us (the fastest,
// mode A at about 200,000 rounds a second, mode D at about 250,000 placements).
TEST(PacedModes, EveryFrameIsAScreenOfThePlainRunWhileThePaceFollowsTheMachine) {
  auto varying = [](SimulatedConsole& console) {
    if (console.WorkDone() == 0) console.KeepMachinePace();
    const double costs[] = {500.0, 1500.0, 1000.0, 500.0, 1500.0};
    console.SetOperationCost(costs[static_cast<int>(console.NowSeconds() * 2) % 5]);
  };
  ExpectEveryPacedFrameInThePlainRun('A', FastMode, 210000.0, 300, varying);
  ExpectEveryPacedFrameInThePlainRun('D', FastNamesMode, 270000.0, 300, varying);
}

TEST(PacedFastNamesMode, FramesShowChainsPartlyWrittenAndNowAndThenCleared) {
  struct Enough {};
  int frames = 0, blank = 0, with_words = 0;
  SimulatedShow run(45296.0);
  run.StartUpChoosing('D');
  run.console.SetPace(2.0e6);
  bool in_mode = false;
  run.console.OnWork([&] { in_mode = true; });
  run.console.OnFrame([&](const Screen& screen, std::int64_t) {
    if (!in_mode) return;
    int written = 0, visible = 0;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = screen.At(row, column);
        if (cell.character == ' ') continue;
        ++written;
        if ((cell.foreground & 15) != cell.background) ++visible;
      }
    }
    if (written == 0) ++blank;
    if (visible > 0) ++with_words;
    if (++frames == 600) throw Enough{};
  });
  EXPECT_THROW(FastNamesMode(run.show), Enough);
  // Flat out, about one placement boundary in seven comes right after a clear.
  EXPECT_GT(blank, frames / 30);
  EXPECT_LT(blank, frames / 4);
  EXPECT_GT(with_words, frames * 3 / 4);
  // And the pace is kept: 600 frames are ten seconds.
  EXPECT_NEAR(run.console.NowSeconds(), 1.0 + 10.0 + 5.0, 0.5);
}

// How far the stream has gone between two frames: the draws of the generator from
// one state to the other (each round or placement makes four).
std::int64_t DrawsBetween(Random from, std::uint32_t to) {
  std::int64_t draws = 0;
  for (; from.state() != to; ++draws) {
    if (draws > (1 << 24)) return -1;  // never reached
    from.Next();
  }
  return draws;
}

using ModeFunction = void (*)(ShowState&);

// Units a virtual second of a mode's loop done one by one, each operation taking
// `operation_ns`: the machine's pace as the plain loop gives it.
double PlainPace(char key, ModeFunction mode, double operation_ns) {
  struct Enough {};
  constexpr std::int64_t kUnits = 200'000;
  SimulatedShow run(45296.0);
  run.StartUpChoosing(key);
  run.console.SetOperationCost(operation_ns);
  std::int64_t units = 0;
  double start = 0;
  run.console.OnWork([&] {
    if (units == 0) start = run.console.NowSeconds();
    if (++units > kUnits) throw Enough{};
  });
  EXPECT_THROW(mode(run.show), Enough);
  return static_cast<double>(kUnits) / (run.console.NowSeconds() - start);
}

// The pace a paced show keeps, read off its frames: the units between one frame
// and the next, times 60, for the frames of the mode's loop one after another.
struct PacedFrame {
  double seconds;
  Random generator;
};

std::vector<double> PaceBetweenFrames(const std::vector<PacedFrame>& frames) {
  std::vector<double> paces;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const std::int64_t draws = DrawsBetween(frames[i - 1].generator, frames[i].generator.state());
    paces.push_back(static_cast<double>(draws) / 4.0 * 60.0);
  }
  return paces;
}

// The console's pace clock against the virtual machine: the screen moves as fast
// as the plain loop goes at the same operation cost.
TEST(PacedModes, TheScreenMovesAtThePlainLoopsPaceOnTheVirtualClock) {
  struct Case {
    char key;
    ModeFunction mode;
    double operation_ns;
    double low, high;  // the ratio to the plain loop's pace
  };
  // Every round of mode A makes the same operations, so its every stretch gives the
  // machine's pace exactly. Placements of mode D differ (a restart writes nothing),
  // and the fastest stretch of two seconds is one that had a few more restarts.
  const Case cases[] = {
      {'A', FastMode, 500.0, 0.99, 1.01},
      {'A', FastMode, 2000.0, 0.99, 1.01},
      {'D', FastNamesMode, 500.0, 0.98, 1.06},
      {'D', FastNamesMode, 1500.0, 0.98, 1.06},
  };
  for (const Case& c : cases) {
    struct Enough {};
    const double plain = PlainPace(c.key, c.mode, c.operation_ns);
    SimulatedShow run(45296.0);
    run.StartUpChoosing(c.key);
    run.console.SetOperationCost(c.operation_ns);
    run.console.KeepMachinePace();
    bool in_mode = false;
    run.console.OnWork([&] { in_mode = true; });
    std::vector<PacedFrame> frames;
    run.console.OnFrame([&](const Screen&, std::int64_t) {
      if (!in_mode) return;  // the opening's frames
      frames.push_back({run.console.NowSeconds(), run.console.random()});
      if (frames.size() == 150) throw Enough{};
    });
    EXPECT_THROW(c.mode(run.show), Enough);
    const std::vector<double> paces = PaceBetweenFrames(frames);
    // The first frames come while the pace is being found.
    int off = 0;
    std::string first_off;
    for (std::size_t i = 30; i < paces.size(); ++i) {
      if (paces[i] >= c.low * plain && paces[i] <= c.high * plain) continue;
      if (off++ == 0) {
        first_off = "frame " + std::to_string(i) + " at " + std::to_string(frames[i + 1].seconds) +
                    " s: " + std::to_string(paces[i]) + " units/s";
      }
    }
    EXPECT_EQ(off, 0) << c.key << " at " << c.operation_ns << " ns an operation, the plain loop "
                      << plain << " units/s; first off: " << first_off;
  }
}

// The virtual machine changes speed as the show runs: loaded at the start, then
// idle, slowed down, and sped up. The pace follows it up at once, and down two
// seconds after the machine (as the fastest stretch of the last two seconds does).
TEST(PacedModes, ThePaceFollowsTheFastestStretchOfTheLastTwoSeconds) {
  constexpr double kCost = 500.0;  // ns an operation at the machine's own speed
  struct Phase {
    double from;  // seconds from the mode's first unit
    double cost;  // times kCost
  };
  const Phase phases[] = {{0.0, 3.0}, {1.0, 1.0}, {4.0, 2.0}, {7.0, 0.5}};
  struct Expected {
    double from, to;  // seconds from the mode's first unit
    double pace;      // times the plain loop's at kCost
  };
  const Expected expected[] = {
      {0.1, 1.0, 1.0 / 3.0},
      {1.05, 4.0, 1.0},
      {4.0, 5.95, 1.0},  // the stretches before the slow-down still count
      {6.05, 7.0, 0.5},
      {7.05, 10.0, 2.0},
  };
  struct Case {
    char key;
    ModeFunction mode;
    double low, high;  // as in the test above
  };
  const Case cases[] = {{'A', FastMode, 0.99, 1.01}, {'D', FastNamesMode, 0.98, 1.06}};
  for (const Case& c : cases) {
    struct Enough {};
    const double plain = PlainPace(c.key, c.mode, kCost);
    SimulatedShow run(45296.0);
    run.StartUpChoosing(c.key);
    run.console.KeepMachinePace();
    double start = -1;
    run.console.OnWork([&] {
      if (start < 0) start = run.console.NowSeconds();
      const double t = run.console.NowSeconds() - start;
      for (const Phase& phase : phases) {
        if (t >= phase.from) run.console.SetOperationCost(phase.cost * kCost);
      }
    });
    std::vector<PacedFrame> frames;
    run.console.OnFrame([&](const Screen&, std::int64_t) {
      if (start < 0) return;  // the opening's frames
      frames.push_back({run.console.NowSeconds() - start, run.console.random()});
      if (frames.back().seconds > 10.0) throw Enough{};
    });
    EXPECT_THROW(c.mode(run.show), Enough);
    const std::vector<double> paces = PaceBetweenFrames(frames);
    for (const Expected& e : expected) {
      int frames_in = 0, off = 0;
      std::string first_off;
      for (std::size_t i = 0; i < paces.size(); ++i) {
        const double at = frames[i + 1].seconds;
        if (at < e.from || at >= e.to) continue;
        ++frames_in;
        const double ratio = paces[i] / (e.pace * plain);
        if (ratio >= c.low && ratio <= c.high) continue;
        if (off++ == 0) first_off = std::to_string(ratio) + " at " + std::to_string(at) + " s";
      }
      EXPECT_GT(frames_in, 50 * (e.to - e.from)) << c.key << " from " << e.from << " s";
      EXPECT_EQ(off, 0) << c.key << ": frames from " << e.from << " to " << e.to
                        << " s should keep " << e.pace << " of the plain loop's pace; first off: "
                        << first_off;
    }
  }
}

TEST(PacedModes, EscapeWakesTheModeAndEndsItOnThatRoundsPicture) {
  for (const char key : {'A', 'D'}) {
    SimulatedShow run(45296.0);
    run.StartUpChoosing(key);
    run.console.SetPace(1.0e7);
    const double typed = run.console.NowSeconds() + 12.345;
    run.console.PressAtSeconds(typed, KeyText::Char('x'));
    run.console.PressAtSeconds(typed, kEscape);
    const auto polls_before = run.console.Polls();
    const int status = run.RunToEnd([&] {
      if (key == 'A') FastMode(run.show);
      FastNamesMode(run.show);
    });
    EXPECT_EQ(status, 0);
    // It woke when the keys came, not at the next frame, and took one per round or chain.
    EXPECT_NEAR(run.console.NowSeconds(), typed, 0.002) << key;
    EXPECT_GT(run.console.Polls() - polls_before, 2);
    if (key == 'D') {
      EXPECT_EQ(run.screen().Dump(), Screen().Dump()) << "mode D ends on a cleared screen";
    } else {
      // The stream in rows 1 to 23, whole.
      for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(run.screen().RowText(row).find_first_not_of("ACGT"), std::string::npos) << row;
      }
    }
  }
}

}  // namespace
}  // namespace dnasaver
