// Runs the built dnasaver as a screensaver framework's hack on the X display in
// DISPLAY (under xvfb-run, say) and prints how long each ending signal takes to end
// it, in every phase of a handed-over window: the start and the intro's fill, the
// hold, each show's opening and loop, show C's tones. Like the framework, it makes
// a window, names it in XSCREENSAVER_WINDOW, starts the program and signals it.
// The target is 100 ms. All runs of a round go at once; ROUNDS (default 3) rounds.
// Usage: saver_figures [ROUNDS]
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Phase {
  const char* name;
  char show;
  double at;  // seconds after the start
  int signal;
};

// Show X's timeline: the intro's fill takes a few milliseconds, the hold 5 s; then
// its menu entry is lit for 1 s, A to C type two lines for 5.5 s, and all but D pause
// for 2 s before the loop.
constexpr Phase kPhases[] = {
    {"start and fill", 'F', 0.02, SIGTERM}, {"hold", 'F', 2.5, SIGTERM},
    {"hold", 'F', 2.5, SIGINT},             {"hold", 'F', 2.5, SIGHUP},
    {"A opening", 'A', 8.0, SIGTERM},       {"A loop", 'A', 15.0, SIGTERM},
    {"B opening", 'B', 8.0, SIGTERM},       {"B loop", 'B', 15.0, SIGTERM},
    {"C opening", 'C', 8.0, SIGTERM},       {"C tones", 'C', 15.0, SIGTERM},
    {"C tones", 'C', 15.0, SIGINT},         {"C tones", 'C', 15.0, SIGHUP},
    {"D opening", 'D', 5.5, SIGTERM},       {"D loop", 'D', 8.0, SIGTERM},
    {"E opening", 'E', 7.0, SIGTERM},       {"E loop", 'E', 10.0, SIGTERM},
    {"F opening", 'F', 7.0, SIGTERM},       {"F loop", 'F', 10.0, SIGTERM},
};
constexpr std::size_t kCount = std::size(kPhases);

struct Run {
  Window window = 0;
  pid_t pid = -1;
  double signalled = 0;
  double ms = -1;
  int status = -1;  // as a shell gives it
};

// One round: every phase's run at once; fills in each run's time and status.
void Round(Display* display, std::vector<Run>& runs) {
  const int screen = DefaultScreen(display);
  const double start = Now();
  for (std::size_t i = 0; i < kCount; ++i) {
    Run& run = runs[i];
    run.window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, run.window);
    XSync(display, False);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", run.window);
    const char show[2] = {kPhases[i].show, '\0'};
    run.pid = fork();
    if (run.pid == 0) {
      setenv("XSCREENSAVER_WINDOW", id, 1);
      setenv("SDL_AUDIODRIVER", "dummy", 0);
      execl(DNASAVER_PATH, DNASAVER_PATH, "--show", show, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  std::size_t left = kCount;
  while (left > 0) {
    usleep(200);
    const double now = Now();
    for (std::size_t i = 0; i < kCount; ++i) {
      Run& run = runs[i];
      if (run.ms >= 0) continue;
      if (run.signalled == 0 && now - start >= kPhases[i].at) {
        kill(run.pid, kPhases[i].signal);
        run.signalled = Now();
      }
      int status = 0;
      if (waitpid(run.pid, &status, WNOHANG) != run.pid) continue;
      run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      run.ms = run.signalled == 0 ? 0 : (Now() - run.signalled) * 1e3;
      --left;
    }
    if (now - start > 40) {  // one that never ends
      for (Run& run : runs) {
        if (run.ms >= 0) continue;
        kill(run.pid, SIGKILL);
        waitpid(run.pid, nullptr, 0);
        run.ms = 1e9;
        --left;
      }
    }
  }
  for (Run& run : runs) XDestroyWindow(display, run.window);
  XSync(display, False);
}

const char* SignalName(int signal) {
  return signal == SIGTERM ? "TERM" : signal == SIGINT ? "INT" : signal == SIGHUP ? "HUP" : "?";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "saver_figures: no X display (run it under xvfb-run)\n");
    return 1;
  }
  std::vector<std::vector<double>> times(kCount);
  std::vector<std::string> statuses(kCount);
  for (int r = 0; r < rounds; ++r) {
    std::vector<Run> runs(kCount);
    Round(display, runs);
    for (std::size_t i = 0; i < kCount; ++i) {
      times[i].push_back(runs[i].ms);
      const std::string status = std::to_string(runs[i].status);
      if (statuses[i].find(status) == std::string::npos)
        statuses[i] += (statuses[i].empty() ? "" : ",") + status;
    }
  }
  std::printf("Signal to exit in a handed-over window (target <= 100 ms), %d round(s):\n", rounds);
  std::printf("  %-16s %-6s %9s %9s %9s  status\n", "phase", "signal", "min ms", "median ms",
              "max ms");
  double worst = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    std::vector<double> t = times[i];
    std::sort(t.begin(), t.end());
    worst = std::max(worst, t.back());
    std::printf("  %-16s %-6s %9.1f %9.1f %9.1f  %s\n", kPhases[i].name,
                SignalName(kPhases[i].signal), t.front(), t[t.size() / 2], t.back(),
                statuses[i].c_str());
  }
  std::printf("  worst: %.1f ms\n", worst);
  XCloseDisplay(display);
  return 0;
}
