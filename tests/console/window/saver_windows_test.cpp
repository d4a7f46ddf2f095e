// Which of the saver's windows stay and which displays get a new one, as displays come
// and go and the desktop moves the windows of those that went.
#include "console/window/saver_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace dnasaver {
namespace {

TEST(PlanSaverWindows, EveryDisplayKeepsOneWindowAndNoneHasTwo) {
  struct Case {
    const char* what;
    int displays;
    int first;
    std::vector<int> others;
    std::vector<bool> keep;
    std::vector<int> open;
  };
  const Case cases[] = {
      {"one display, at the start", 1, 0, {}, {}, {}},
      {"three displays, at the start", 3, 0, {}, {}, {1, 2}},
      {"nothing changed", 2, 0, {1}, {true}, {}},
      {"a display added", 3, 0, {1}, {true}, {2}},
      {"a display added between", 3, 0, {2}, {true}, {1}},
      {"the last removed: its window moved onto the first", 2, 0, {1, 0}, {true, false}, {}},
      {"the first's display removed: it moved onto another's", 2, 1, {1}, {false}, {0}},
      {"a window on no display", 2, 0, {-1}, {false}, {1}},
      {"a window past the last display", 2, 0, {5}, {false}, {1}},
      {"SDL says no display: one is there", 0, 0, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const SaverWindowPlan plan = PlanSaverWindows(c.displays, c.first, c.others);
    EXPECT_EQ(plan.keep, c.keep) << c.what;
    EXPECT_EQ(plan.open, c.open) << c.what;
  }
}

}  // namespace
}  // namespace dnasaver
