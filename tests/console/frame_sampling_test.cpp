// What a person sees of the flat-out shows: frames taken at whatever operation the
// show has reached when one falls due, never locked onto one step of its loop.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "modes/box_mode.h"
#include "modes/letter_modes.h"
#include "modes/name_modes.h"
#include "show_fixture.h"

namespace dnasaver {
namespace {

using testing::SimulatedShow;

struct EnoughFrames {};

int WrittenCells(const Screen& screen) {
  int count = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (screen.At(row, column).character != ' ') ++count;
    }
  }
  return count;
}

int VisibleCells(const Screen& screen) {
  int count = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      if (cell.character != ' ' && (cell.foreground & 15) != cell.background) ++count;
    }
  }
  return count;
}

// Runs `mode` after its menu key, a microsecond an operation, until `wanted` frames
// of the mode's loop have been seen; `look` gets each with the operation it fell at.
// The opening's frames are left out: its sleeps and typing fall at steps of their own.
template <class Mode, class Look>
void WatchFrames(char key, Mode mode, int wanted, Look look) {
  for (const double seed_time : {0.0, 45296.0, 86399.0}) {
    SimulatedShow run(seed_time);
    run.StartUpChoosing(key);
    run.console.SetOperationCost(1000.0);
    bool in_loop = false;
    run.console.OnWork([&] { in_loop = true; });  // each unit, done one by one
    int frames = 0;
    run.console.OnFrame([&](const Screen& screen, std::int64_t operations) {
      if (!in_loop) return;
      look(screen, operations);
      if (++frames == wanted) throw EnoughFrames{};
    });
    EXPECT_THROW(mode(run.show), EnoughFrames);
  }
}

TEST(FrameSampling, FastNamesFramesMostlyShowWordsAtVariedSteps) {
  int frames = 0, with_words = 0, blank = 0;
  std::set<int> written_counts;
  std::set<int> operation_residues;
  WatchFrames('D', FastNamesMode, 200, [&](const Screen& screen, std::int64_t operations) {
    ++frames;
    operation_residues.insert(static_cast<int>(operations % 8));
    if (VisibleCells(screen) > 0) ++with_words;
    const int written = WrittenCells(screen);
    if (written == 0) ++blank;
    written_counts.insert(written);
  });
  ASSERT_EQ(frames, 600);
  EXPECT_GT(with_words, frames * 3 / 4) << "frames of mode D that show a name";
  // Frames catch chains at all stages of being written, and now and then the
  // cleared screen: from a clear to the next chain's first word is about one
  // operation in seven.
  EXPECT_GT(written_counts.size(), 50u);
  EXPECT_GT(blank, frames / 50);
  EXPECT_LT(blank, frames / 4);
  // A placement is eight operations; frames fall at every one of them, not at one
  // count of operations between looks at the clock.
  EXPECT_EQ(operation_residues.size(), 8u);
}

TEST(FrameSampling, FastModeFramesFallAtEveryStepOfARound) {
  // A round of mode A's loop is ten operations: the look at its pace, four draws,
  // four writes and a poll.
  std::map<int, int> frames_at_step;
  WatchFrames('A', FastMode, 300, [&](const Screen&, std::int64_t operations) {
    ++frames_at_step[static_cast<int>(operations % 10)];
  });
  EXPECT_EQ(frames_at_step.size(), 10u);
  for (const auto& [step, frames] : frames_at_step) {
    EXPECT_GT(frames, 900 / 10 / 3) << "step " << step;
  }
}

TEST(FrameSampling, WaitsShowThePictureTheyHold) {
  SimulatedShow run;
  int frames = 0, with_box = 0;
  run.console.OnFrame([&](const Screen& screen, std::int64_t) {
    ++frames;
    if (screen.RowText(1).find("QUENTARBLOOM!") != std::string::npos) ++with_box;
  });
  run.StartUpChoosing('F');
  run.console.PressAtSeconds(run.console.NowSeconds() + 0.5, kEscape);
  run.RunToEnd([&] { BoxMode(run.show); });
  EXPECT_GT(frames, 2);
  EXPECT_GE(with_box, 1) << "the opening's label, held for two seconds, is seen";
}

}  // namespace
}  // namespace dnasaver
