// The pace that mode A keeps, against the plain flat-out loop timed in the same run
// before and after it; what the paced mode then costs without any drawing (the
// show's own share of the CPU figure that terminal_figures gives for mode A); and
// the stretches the pace is read from, timed right after a frame's sleep, as the
// paced mode runs them, and in the middle of the plain loop. Then the same pace and
// cost for mode D, against its own loop run plain.
//
//   pace_figures [seconds of paced mode A, 3 by default]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "modes/letter_modes.h"
#include "modes/name_modes.h"
#include "show/letter_stream.h"
#include "show/show_state.h"

namespace dnasaver {
namespace {

std::int64_t Ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void SleepUntil(std::int64_t until_ns) {
  const timespec until{static_cast<time_t>(until_ns / 1'000'000'000),
                       static_cast<long>(until_ns % 1'000'000'000)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

struct Stop {};

// The console's pacing as the terminal has it, with sleeps instead of frames.
class SleepingConsole : public Console {
 public:
  explicit SleepingConsole(bool paced) { SetPlainWork(!paced); }
  double Pace() const { return pacer().UnitsPerSecond(); }
  std::int64_t Units() const { return WorkDone(); }
  std::int64_t stop_ns = 0;
  std::int64_t frames = 0;
  std::int64_t cpu_at_first_frame = 0, wall_at_first_frame = 0;
  // The units each frame moved the stream on, the last second's.
  std::vector<std::int64_t> units_per_frame;

 protected:
  void LookAtClock() override {
    if (!pacer().Paced() && Ns(CLOCK_MONOTONIC) >= stop_ns) throw Stop{};
  }
  std::int64_t PaceClockNs() override { return Ns(CLOCK_MONOTONIC); }
  std::int64_t WorkClockNs() override { return Ns(CLOCK_THREAD_CPUTIME_ID); }
  bool WaitForFrameOrKey(std::int64_t until_ns) override {
    if (frames++ == 0) {
      cpu_at_first_frame = Ns(CLOCK_PROCESS_CPUTIME_ID);
      wall_at_first_frame = Ns(CLOCK_MONOTONIC);
    }
    if (until_ns >= stop_ns) throw Stop{};
    if (until_ns >= stop_ns - 1'000'000'000) units_per_frame.push_back(WorkDone() - last_done_);
    last_done_ = WorkDone();
    SleepUntil(until_ns);
    return true;
  }
  char DoReadKey() override { return 0; }
  void DoSleepSeconds(int) override {}
  void DoTone(int, float) override {}
  std::int64_t CurrentTick() override { return ++tick_; }
  void WaitForTick(std::int64_t) override {}
  [[noreturn]] void DoEndProgram() override { throw ProgramEnd{0}; }

 private:
  std::int64_t tick_ = 0;
  std::int64_t last_done_ = 0;
};

// A mode's own loop run plain, every unit one by one (a round, a placement), as the
// flat-out show runs it: from the end of its opening, a fifth of a second untimed
// for the core to come up to speed, then half a second timed; units a second. The
// same loop compiled anywhere else (as this file's stretches below are) can run
// several hundredths faster or slower.
class PlainConsole : public SleepingConsole {
 public:
  PlainConsole() : SleepingConsole(false) {}
  std::int64_t units_at_start = 0, start_ns = 0, warm_until_ns = 0;

 protected:
  void LookAtClock() override {
    // The clock read at every look would cost the loop a few hundredths; the
    // paced mode does not read it there.
    if (Units() == 0 || ++looks_ % 64 != 0) return;  // the opening, or soon again
    const std::int64_t now = Ns(CLOCK_MONOTONIC);
    if (warm_until_ns == 0) warm_until_ns = now + 200'000'000;
    if (start_ns == 0 && now >= warm_until_ns) {
      start_ns = now;
      units_at_start = Units();
    }
    if (start_ns != 0 && now >= start_ns + 500'000'000) throw Stop{};
  }

 private:
  std::int64_t looks_ = 0;
};

double PlainUnitsPerSecond(void (*mode)(ShowState&)) {
  PlainConsole console;
  ShowState show(console);
  console.SeedRandom(12345.0);
  try {
    mode(show);
  } catch (const Stop&) {
  }
  return static_cast<double>(console.Units() - console.units_at_start) /
         ((Ns(CLOCK_MONOTONIC) - console.start_ns) / 1e9);
}

void ModeA(ShowState& show) { FastMode(show); }
void ModeD(ShowState& show) { FastNamesMode(show); }

// Stretches of 500 rounds right after a frame's sleep, as the paced mode runs them:
// timed whole, and from the 125th round on, as the pace is read; and 500 rounds
// with no sleep between them. Rounds a second.
struct Stretches {
  std::vector<double> after_sleep, warmed_up, back_to_back;
};

Stretches TimeStretches(int count) {
  SleepingConsole console(false);
  console.stop_ns = INT64_MAX;
  ShowState show(console);
  console.SeedRandom(12345.0);
  for (int i = 0; i < 10; ++i) StreamRound(show);
  auto rounds = [&](int n) {
    for (int i = 0; i < n; ++i) {
      StreamRound(show);
      KeyCheck(show);
    }
  };
  Stretches figures;
  std::int64_t frame = Ns(CLOCK_MONOTONIC);
  for (int i = 0; i < count; ++i) {
    frame += kFrameNs;
    SleepUntil(frame);
    const std::int64_t start = Ns(CLOCK_MONOTONIC);
    rounds(125);
    const std::int64_t warm = Ns(CLOCK_MONOTONIC);
    rounds(375);
    const std::int64_t end = Ns(CLOCK_MONOTONIC);
    figures.after_sleep.push_back(500.0 / ((end - start) / 1e9));
    figures.warmed_up.push_back(375.0 / ((end - warm) / 1e9));
  }
  for (int i = 0; i < count; ++i) {
    const std::int64_t start = Ns(CLOCK_MONOTONIC);
    rounds(500);
    figures.back_to_back.push_back(500.0 / ((Ns(CLOCK_MONOTONIC) - start) / 1e9));
  }
  return figures;
}

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class T>
T Max(const std::vector<T>& v) {
  return *std::max_element(v.begin(), v.end());
}

// A paced mode as it runs: its opening, then paced for `seconds`, its pace read off
// its own frames.
struct PacedRun {
  double pace = 0;   // the pace it keeps at the end, units a second
  double shown = 0;  // the pace its frames show, the median of the last second's
  double cpu_share = 0;
  std::int64_t frames = 0;
  double wall_seconds = 0;
};

PacedRun RunPaced(void (*mode)(ShowState&), double seconds) {
  SleepingConsole console(true);
  ShowState show(console);
  console.stop_ns = Ns(CLOCK_MONOTONIC) + static_cast<std::int64_t>(seconds * 1e9);
  console.SeedRandom(12345.0);
  try {
    mode(show);
  } catch (const Stop&) {
  }
  const double cpu = static_cast<double>(Ns(CLOCK_PROCESS_CPUTIME_ID) - console.cpu_at_first_frame);
  const double wall = static_cast<double>(Ns(CLOCK_MONOTONIC) - console.wall_at_first_frame);
  PacedRun run;
  run.pace = console.Pace();
  run.shown = static_cast<double>(Median(console.units_per_frame)) * 60.0;
  run.cpu_share = cpu / wall;
  run.frames = console.frames;
  run.wall_seconds = wall / 1e9;
  return run;
}

}  // namespace
}  // namespace dnasaver

int main(int argc, char** argv) {
  using namespace dnasaver;
  const double paced_seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const double plain_before = PlainUnitsPerSecond(ModeA);
  const PacedRun a = RunPaced(ModeA, paced_seconds);
  const Stretches stretches = TimeStretches(120);
  const double plain_after = PlainUnitsPerSecond(ModeA);
  const double plain = (plain_before + plain_after) / 2;

  std::printf("plain loop before:         %8.2f M rounds/s (%.1f M letters/s)\n",
              plain_before / 1e6, 4 * plain_before / 1e6);
  std::printf("plain loop after:          %8.2f M rounds/s\n", plain_after / 1e6);
  std::printf("pace mode A keeps:         %8.2f M rounds/s\n", a.pace / 1e6);
  std::printf("pace its frames show:      %8.2f M rounds/s (median of the last second's)\n",
              a.shown / 1e6);
  std::printf("frames' pace / plain:      %8.3f\n", a.shown / plain);
  auto print = [plain](const char* what, const std::vector<double>& figures) {
    std::printf("%s %6.2f M rounds/s median, %.2f fastest (/ plain %.3f, %.3f)\n", what,
                Median(figures) / 1e6, Max(figures) / 1e6, Median(figures) / plain,
                Max(figures) / plain);
  };
  print("500 rounds after a sleep: ", stretches.after_sleep);
  print("  from the 125th on:      ", stretches.warmed_up);
  print("500 rounds back to back:  ", stretches.back_to_back);
  std::printf("frames while paced:        %8lld in %.2f s\n", static_cast<long long>(a.frames),
              a.wall_seconds);
  std::printf("CPU while paced, no drawing: %6.3f %% of a core\n", 100.0 * a.cpu_share);

  // Mode D the same way, against its own loop run plain.
  const double names_before = PlainUnitsPerSecond(ModeD);
  const PacedRun d = RunPaced(ModeD, paced_seconds);
  const double names_after = PlainUnitsPerSecond(ModeD);
  const double names_plain = (names_before + names_after) / 2;
  std::printf("mode D plain loop before:  %8.2f M placements/s\n", names_before / 1e6);
  std::printf("mode D plain loop after:   %8.2f M placements/s\n", names_after / 1e6);
  std::printf("pace mode D keeps:         %8.2f M placements/s\n", d.pace / 1e6);
  std::printf("pace its frames show:      %8.2f M placements/s (median of the last second's)\n",
              d.shown / 1e6);
  std::printf("mode D frames' pace / plain: %6.3f\n", d.shown / names_plain);
  std::printf("mode D CPU while paced, no drawing: %6.3f %% of a core\n", 100.0 * d.cpu_share);
  return 0;
}
