// The saver's ending rule, fed the events a saver's windows get, one case a row.
#include "console/saver_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dnasaver {
namespace {

using Kind = SaverEvent::Kind;

SaverEvent Key() { return {Kind::kKey}; }
SaverEvent Button() { return {Kind::kButton}; }
SaverEvent Touch() { return {Kind::kTouch}; }
SaverEvent Motion(std::uint32_t window, int x, int y) { return {Kind::kMotion, window, x, y}; }
SaverEvent Shown(std::uint32_t window) { return {Kind::kWindowShown, window}; }
SaverEvent Gained(std::uint32_t window) { return {Kind::kFocusGained, window}; }
SaverEvent LostElsewhere(std::uint32_t window) { return {Kind::kFocusLost, window, 0, 0, false}; }
SaverEvent LostToOwn(std::uint32_t window) { return {Kind::kFocusLost, window, 0, 0, true}; }

struct Case {
  const char* name;
  std::vector<SaverEvent> events;
  int ends_at;  // the event the saver ends on; -1: it runs on
};

const Case kCases[] = {
    {"a key", {Shown(1), Key()}, 1},
    {"a button", {Shown(1), Button()}, 1},
    {"a touch", {Touch()}, 0},
    {"a key after much slight motion", {Motion(1, 50, 50), Motion(1, 51, 50), Key()}, 2},
    // The first motion a window gets is where the pointer was, however far from 0,0.
    {"the first motion is no motion", {Shown(1), Motion(1, 900, 700)}, -1},
    {"one pixel", {Motion(1, 100, 100), Motion(1, 101, 100)}, -1},
    {"creeping within the slack",
     {Motion(1, 100, 100), Motion(1, 104, 103), Motion(1, 106, 108), Motion(1, 100, 110)},
     -1},
    {"just over the slack", {Motion(1, 100, 100), Motion(1, 107, 108)}, 1},
    {"the slack away on one axis", {Motion(1, 100, 100), Motion(1, 90, 100)}, -1},
    {"a pixel beyond it", {Motion(1, 100, 100), Motion(1, 89, 100)}, 1},
    {"fifty pixels", {Motion(1, 100, 100), Motion(1, 150, 100)}, 1},
    // Measured from where it was first seen, not from the motion before: a slow drift ends it.
    {"a slow drift", {Motion(1, 0, 0), Motion(1, 6, 0), Motion(1, 12, 0)}, 2},
    // Each window has its own first sight: the same pointer in another window's pixels.
    {"each window's first motion",
     {Motion(1, 100, 100), Motion(2, 1900, 30), Motion(2, 1902, 31), Motion(1, 101, 101)},
     -1},
    {"a move in the second window", {Motion(1, 100, 100), Motion(2, 5, 5), Motion(2, 60, 5)}, 2},
    // A window shown again, or moved, under a pointer that stayed: it sees it elsewhere.
    {"shown again under the pointer", {Motion(1, 100, 100), Shown(1), Motion(1, 600, 400)}, -1},
    {"moved after being shown again",
     {Motion(1, 100, 100), Shown(1), Motion(1, 600, 400), Motion(1, 650, 400)},
     3},
    {"another window shown keeps this one's", {Motion(1, 100, 100), Shown(2), Motion(1, 150, 100)}, 2},
    // Far corners of a large screen do not overflow the distance.
    {"across a huge screen", {Motion(1, -2'000'000'000, 0), Motion(1, 2'000'000'000, 0)}, 1},
    {"focus lost to another program", {Gained(1), LostElsewhere(1)}, 1},
    {"focus passed between its own windows", {Gained(1), LostToOwn(1), Gained(2)}, -1},
    {"passed on, then lost", {Gained(1), LostToOwn(1), Gained(2), LostElsewhere(2)}, 3},
    {"a focus that never came", {Shown(1), LostElsewhere(1)}, -1},
    {"nothing but windows shown", {Shown(1), Shown(2), Shown(1)}, -1},
};

TEST(SaverRule, EndsOnTheUsersInputAndOnlyOnIt) {
  for (const Case& c : kCases) {
    SaverRule rule;
    int ended = -1;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const bool ends = rule.Ends(c.events[i]);
      if (ends && ended < 0) ended = static_cast<int>(i);
      EXPECT_EQ(ends, ended >= 0) << c.name << ": once ended it stays ended, event " << i;
    }
    EXPECT_EQ(ended, c.ends_at) << c.name;
    EXPECT_EQ(rule.Ended(), c.ends_at >= 0) << c.name;
  }
}

// The rule in a saver's first moments: windows shown one by one on two outputs,
// the pointer seen by each, the compositor passing the focus along. None of it ends it.
TEST(SaverRule, ASaversOwnStartIsNotInput) {
  SaverRule rule;
  for (const SaverEvent& event :
       {Shown(1), Motion(1, 700, 500), Gained(1), Shown(2), LostToOwn(1), Gained(2),
        Motion(2, 10, 600), Shown(1), Motion(1, 20, 20), Motion(2, 12, 603)}) {
    EXPECT_FALSE(rule.Ends(event));
  }
  EXPECT_TRUE(rule.Ends(Motion(2, 40, 600)));
}

}  // namespace
}  // namespace dnasaver
