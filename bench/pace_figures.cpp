// The pace that mode A measures as it starts, against the plain flat-out loop timed
// in the same run, and what the paced mode then costs without any drawing: the
// show's own share of the CPU figure that terminal_figures gives for mode A.
#include <cstdio>
#include <ctime>

#include "modes/letter_modes.h"
#include "show/letter_stream.h"
#include "show/show_state.h"

namespace dnasaver {
namespace {

std::int64_t Ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Stop {};

// The console's pacing as the terminal has it, with sleeps instead of frames.
class SleepingConsole : public Console {
 public:
  explicit SleepingConsole(bool paced) { SetPlainWork(!paced); }
  double Pace() const { return pacer().UnitsPerSecond(); }
  std::int64_t stop_ns = 0;
  std::int64_t frames = 0;
  std::int64_t cpu_at_first_frame = 0, wall_at_first_frame = 0;

 protected:
  void LookAtClock() override {
    if (!pacer().Paced() && Ns(CLOCK_MONOTONIC) >= stop_ns) throw Stop{};
  }
  std::int64_t PaceClockNs() override { return Ns(CLOCK_MONOTONIC); }
  bool WaitForFrameOrKey(std::int64_t until_ns) override {
    if (frames++ == 0) {
      cpu_at_first_frame = Ns(CLOCK_PROCESS_CPUTIME_ID);
      wall_at_first_frame = Ns(CLOCK_MONOTONIC);
    }
    if (until_ns >= stop_ns) throw Stop{};
    const timespec until{static_cast<time_t>(until_ns / 1'000'000'000),
                         static_cast<long>(until_ns % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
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
};

}  // namespace
}  // namespace dnasaver

int main() {
  using namespace dnasaver;
  // The plain loop: every round one by one, for half a second.
  double plain_rounds_per_second = 0;
  {
    SleepingConsole console(false);
    ShowState show(console);
    std::int64_t rounds = 0;
    const std::int64_t start = Ns(CLOCK_MONOTONIC);
    console.stop_ns = start + 500'000'000;
    console.SeedRandom(12345.0);
    for (int i = 0; i < 10; ++i) StreamRound(show);
    try {
      for (;; ++rounds) {
        StreamRound(show);
        KeyCheck(show);
      }
    } catch (const Stop&) {
    }
    plain_rounds_per_second = static_cast<double>(rounds) / ((Ns(CLOCK_MONOTONIC) - start) / 1e9);
  }
  // Mode A as it runs: its opening, its pace measured, then paced for two seconds.
  SleepingConsole console(true);
  ShowState show(console);
  console.stop_ns = Ns(CLOCK_MONOTONIC) + 2'500'000'000;
  console.SeedRandom(12345.0);
  try {
    FastMode(show);
  } catch (const Stop&) {
  }
  const double cpu = static_cast<double>(Ns(CLOCK_PROCESS_CPUTIME_ID) - console.cpu_at_first_frame);
  const double wall = static_cast<double>(Ns(CLOCK_MONOTONIC) - console.wall_at_first_frame);
  std::printf("plain loop:                %8.1f M rounds/s (%.1f M letters/s)\n",
              plain_rounds_per_second / 1e6, 4 * plain_rounds_per_second / 1e6);
  std::printf("pace mode A measured:      %8.1f M rounds/s (%.1f M letters/s)\n",
              console.Pace() / 1e6, 4 * console.Pace() / 1e6);
  std::printf("measured / plain:          %8.3f\n", console.Pace() / plain_rounds_per_second);
  std::printf("frames while paced:        %8lld in %.2f s\n",
              static_cast<long long>(console.frames), wall / 1e9);
  std::printf("CPU while paced, no drawing: %6.3f %% of a core\n", 100.0 * cpu / wall);
  return 0;
}
