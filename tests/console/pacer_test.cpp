// The pacer on a scripted machine: the clock moves by what each unit costs, so the
// pace it keeps can be set against the machine's flat-out pace at every frame.
#include "console/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dnasaver {
namespace {

// What a unit costs, in ns, at `seconds` into the show on a core woken
// `since_wake` units ago; `busy_lately` says whether the core ran for a whole
// millisecond at a stretch in the last quarter second; `frame` counts the frames.
struct Unit {
  double seconds;
  std::int64_t since_wake;
  bool busy_lately;
  std::int64_t frame;
};
using Machine = std::function<double(const Unit&)>;
// The wall-clock time that other programs take before a unit: the show does not run
// meanwhile, and the time it runs for does not count it.
using Others = std::function<double(const Unit&)>;

// A machine that runs a unit in `flat_out_ns(seconds)` once warm; a core just woken
// runs the first 2,000 units about twice as slowly (by a share that wanders from
// frame to frame), unless it was busy lately.
Machine WithColdStarts(std::function<double(double)> flat_out_ns) {
  return [flat_out_ns](const Unit& unit) {
    double ns = flat_out_ns(unit.seconds);
    if (unit.since_wake < 2000 && !unit.busy_lately) {
      ns *= 2.0 + 0.15 * std::sin(static_cast<double>(unit.frame));
    }
    return ns;
  };
}

struct PaceAt {
  double seconds;
  double units_per_second;
};

// A paced show's frames on `machine` for `seconds` (a frame shows the last 500
// units), and the pace kept at each frame.
std::vector<PaceAt> Drive(const Machine& machine, double seconds, const Others& others) {
  constexpr std::int64_t kShown = 500;
  Pacer pacer;
  double now = 1e9;  // ns; the show starts a second after the clock's zero
  const double start = now;
  std::int64_t done = 0, since_wake = 1'000'000, frame = 0;
  double busy_until = now;
  double run_began = now;
  double ran = 0;  // ns the show has run for
  auto clock = [&now] { return static_cast<std::int64_t>(now); };
  auto work_clock = [&ran] { return static_cast<std::int64_t>(ran); };
  auto run = [&](std::int64_t units) {
    for (std::int64_t i = 0; i < units; ++i) {
      const Unit unit{(now - start) / 1e9, since_wake++, now < busy_until, frame};
      const double cost = machine(unit);
      now += (others ? others(unit) : 0.0) + cost;
      ran += cost;
      ++done;
    }
    if (now - run_began >= 1e6) busy_until = now + 250e6;
  };
  std::vector<PaceAt> paces;
  while (now - start < seconds * 1e9) {
    const Pacer::Step step = pacer.Next(done, kShown, false, clock, work_clock);
    switch (step.kind) {
      case Pacer::Step::kRun: run(std::max<std::int64_t>(step.units, 1)); break;
      case Pacer::Step::kJump:
        done += step.units;
        now += 500.0;  // the generator's jump
        ran += 500.0;
        run(1);
        break;
      case Pacer::Step::kWait:
        paces.push_back({(now - start) / 1e9, pacer.UnitsPerSecond()});
        now = std::max(now, static_cast<double>(step.until_ns));
        pacer.FrameShown(clock());
        since_wake = 0;
        ++frame;
        run_began = now;
        break;
    }
  }
  return paces;
}

TEST(Pacer, KeepsTheMachinesFlatOutPaceAndFollowsIt) {
  struct Window {
    double from, to;  // seconds into the show
    double pace;      // units a second
    double within = 0.01;
  };
  struct Case {
    std::string name;
    Machine machine;
    std::vector<Window> expected;
    Others others = nullptr;
  };
  const std::vector<Case> cases = {
      // 50 M units a second flat out: the cold starts, at half that, do not drag
      // the pace down, nor does the cold figure's wandering move it.
      {"steady", WithColdStarts([](double) { return 20.0; }), {{0.05, 30.0, 50e6}}},
      // Half as fast from 5 s on: down two seconds after the machine (a short load
      // does not slow the show). Four times as fast from 7.5 s on, too soon after
      // the last warm run for another: up at once, as far as the cold figures say,
      // and where the next warm run says.
      {"slower, then faster",
       WithColdStarts([](double t) { return t < 5.0   ? 20.0
                                            : t < 7.5 ? 40.0
                                                      : 10.0; }),
       {{0.05, 6.9, 50e6}, {7.05, 7.5, 25e6}, {7.55, 8.0, 100e6, 0.2}, {8.05, 30.0, 100e6}}},
      // A tenth slower from 3 s on, too little for the cold figures to say: followed
      // at the next of the warm runs that come every twenty seconds.
      {"a little slower",
       WithColdStarts([](double t) { return t < 3.0 ? 20.0 : 22.0; }),
       {{0.05, 3.0, 50e6}, {23.05, 30.0, 50e6 / 1.1}}},
      // Another program takes the core for a while, again and again, in every long
      // run from 9 s to 25 s: the warm runs then come out slow, the machine has not
      // changed, and the pace stands.
      {"warm runs cut into",
       [cold = WithColdStarts([](double) { return 20.0; })](const Unit& unit) {
         const bool cut = unit.seconds >= 9.0 && unit.seconds < 25.0 && unit.since_wake >= 30'000 &&
                          unit.since_wake % 15'000 < 10;
         return cold(unit) + (cut ? 30'000.0 : 0.0);
       },
       {{0.05, 30.0, 50e6}}},
      // And the start's run itself: a millisecond taken from it, in its third
      // quarter, does not set a slower pace for the twenty seconds to the next run.
      {"the start's run cut into",
       [cold = WithColdStarts([](double) { return 20.0; })](const Unit& unit) {
         return cold(unit) + (unit.seconds < 1.0 && unit.since_wake == 1'120'000 ? 1e6 : 0.0);
       },
       {{0.05, 30.0, 50e6}}},
      // Two busy programs on the same core through the start's run: it loses the core
      // again and again, and the time it runs for says what the machine does.
      {"the start's run cut into all through by other programs",
       WithColdStarts([](double) { return 20.0; }),
       {{0.05, 30.0, 50e6}},
       [](const Unit& unit) {
         return unit.seconds < 1.0 && unit.since_wake >= 1'001'000 && unit.since_wake < 1'300'000 &&
                        unit.since_wake % 5'000 == 0
                    ? 200'000.0
                    : 0.0;
       }},
  };
  for (const Case& c : cases) {
    const std::vector<PaceAt> paces = Drive(c.machine, 30.0, c.others);
    for (const Window& w : c.expected) {
      int frames = 0, off = 0;
      std::string first_off;
      for (const PaceAt& p : paces) {
        if (p.seconds < w.from || p.seconds >= w.to) continue;
        ++frames;
        if (std::abs(p.units_per_second / w.pace - 1.0) <= w.within) continue;
        if (off++ == 0) {
          first_off = std::to_string(p.units_per_second / w.pace) + " of it at " +
                      std::to_string(p.seconds) + " s";
        }
      }
      EXPECT_GT(frames, 55 * (w.to - w.from)) << c.name;
      EXPECT_EQ(off, 0) << c.name << ": from " << w.from << " to " << w.to
                        << " s the pace should be " << w.pace
                        << " units/s; first off: " << first_off;
    }
  }
}

}  // namespace
}  // namespace dnasaver
