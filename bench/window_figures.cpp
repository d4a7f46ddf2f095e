// Runs the built dnasaver in its window on the X display in DISPLAY (under xvfb-run,
// say) and prints what it costs: time to the first intro frame, CPU while the show
// waits, peak memory, and CPU in the flat-out show A. Then, in a 1280x1024 window
// handed over as a screensaver's (the root window of xvfb-run's screen), shows A and
// D against phosphor, the screensaver framework's text hack, drawn the same way: the
// program's CPU and the X server's, and the frames the X server was given a second
// (counted with the DAMAGE extension). Last, Escape to exit in shows A and D, against
// the build given with --landed. Keys go in through xdotool.
//
//   window_figures [DNASAVER] [--landed DNASAVER] [--rounds N] [--skip-own]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "x_server.h"

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// CPU time of all of a process's threads: in nanoseconds from the scheduler's figures
// where the kernel keeps them (a short run of a process at 1 or 2 % of a core is
// then not lost in the 10 ms ticks), else in ticks.
double CpuSeconds(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  if (DIR* tasks = opendir((base + "/task").c_str())) {
    double total = 0;
    bool any = false;
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream stat(base + "/task/" + entry->d_name + "/schedstat");
      double ns = 0;
      if (stat >> ns) {
        total += ns / 1e9;
        any = true;
      }
    }
    closedir(tasks);
    if (any) return total;
  }
  std::ifstream stat(base + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

double CpuShare(pid_t pid, double seconds) {
  const double cpu = CpuSeconds(pid), start = Now();
  usleep(static_cast<useconds_t>(seconds * 1e6));
  return (CpuSeconds(pid) - cpu) / (Now() - start);
}

// The top-level window named "dnasaver", or 0.
Window FindWindow(Display* display, Window parent) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name != nullptr) {
      if (std::strcmp(name, "dnasaver") == 0) found = children[i];
      XFree(name);
    }
    if (found == 0) found = FindWindow(display, children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Whether the window shows the intro's light green (its title and the A).
bool ShowsIntro(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  for (int y = 0; y < image->height && !found; y += 2)
    for (int x = 0; x < image->width && !found; ++x)
      found = (XGetPixel(image, x, y) & 0xFFFFFF) == 0x55FF55;
  XDestroyImage(image);
  return found;
}

void Key(Window window, const char* key) {
  const std::string command =
      "xdotool windowfocus --sync " + std::to_string(window) + " key " + key;
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "xdotool failed\n");
}

struct Figures {
  double min = 0, median = 0, max = 0;
};

Figures Of(std::vector<double> values) {
  Figures figures;
  if (values.empty()) return figures;
  std::sort(values.begin(), values.end());
  figures.min = values.front();
  figures.max = values.back();
  const std::size_t n = values.size();
  figures.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return figures;
}

void Print(const char* what, const std::vector<double>& values, const char* unit,
           const char* target = "") {
  const Figures f = Of(values);
  std::printf("  %-38s min %7.2f  median %7.2f  max %7.2f %s%s%s\n", what, f.min, f.median, f.max,
              unit, *target != '\0' ? "   target " : "", target);
}


pid_t Start(const std::vector<std::string>& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void End(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Frames given to the X server in `window` a second over `seconds`: each drawing
// request makes a DAMAGE report; the reports of one frame come within a few
// milliseconds of each other, and frames are a refresh apart.
double FramesPerSecond(Display* display, Window window, double seconds) {
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) return -1;
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  while (XPending(display) > 0) {  // what came before the count
    XEvent event;
    XNextEvent(display, &event);
  }
  long frames = 0;
  Time last = 0;
  bool any = false;
  const double start = Now();
  while (Now() - start < seconds) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != event_base + XDamageNotify) continue;
      const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (!any || notify.timestamp - last >= 4) ++frames;
      any = true;
      last = notify.timestamp;
    }
    fd_set read;
    FD_ZERO(&read);
    FD_SET(ConnectionNumber(display), &read);
    timeval wait{0, 2000};
    select(ConnectionNumber(display) + 1, &read, nullptr, nullptr, &wait);
  }
  XDamageDestroy(display, damage);
  XSync(display, False);
  return static_cast<double>(frames) / (Now() - start);
}

struct SaverRun {
  double program = 0, server = 0, fps = 0;
};

// One program drawing into the handed-over window: CPU over 5 s once it has had
// `warm_up` seconds, then its frames over 3 s.
SaverRun MeasureSaver(Display* display, Window window, pid_t server,
                      const std::vector<std::string>& command, double warm_up) {
  const pid_t pid = Start(command);
  usleep(static_cast<useconds_t>(warm_up * 1e6));
  const double program = CpuSeconds(pid), x = CpuSeconds(server), start = Now();
  usleep(5'000'000);
  const double elapsed = Now() - start;
  SaverRun run;
  run.program = 100.0 * (CpuSeconds(pid) - program) / elapsed;
  run.server = 100.0 * (CpuSeconds(server) - x) / elapsed;
  run.fps = FramesPerSecond(display, window, 3.0);
  End(pid);
  usleep(300'000);
  return run;
}

void ScreensaverFigures(Display* display, const char* path, int rounds) {
  const char* phosphor = "/usr/libexec/xscreensaver/phosphor";
  const pid_t server = XServerOf(DisplayString(display));
  Window window = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  std::printf("\nIn a window handed over as a screensaver's: %dx%d, the root window %#lx; "
              "X server pid %d; %d rounds\n",
              attributes.width, attributes.height, window, static_cast<int>(server), rounds);
  if (attributes.width != 1280 || attributes.height != 1024)
    std::printf("  (not 1280x1024: run under xvfb-run's default screen)\n");
  if (server == 0) {
    std::printf("  no X server process found for %s\n", DisplayString(display));
    return;
  }
  const bool have_phosphor = access(phosphor, X_OK) == 0;
  if (!have_phosphor) std::printf("  %s: not installed (package xscreensaver-data-extra)\n", phosphor);
  char id[32];
  std::snprintf(id, sizeof id, "%#lx", window);
  std::vector<SaverRun> a, d, p;
  for (int round = 0; round < rounds; ++round) {
    // The intro, its hold and the show's opening come first.
    a.push_back(MeasureSaver(display, window, server, {path, "--window-id", id, "--show", "A"}, 15));
    d.push_back(MeasureSaver(display, window, server, {path, "--window-id", id, "--show", "D"}, 15));
    if (have_phosphor) p.push_back(MeasureSaver(display, window, server, {phosphor, "-window-id", id}, 2));
  }
  const auto column = [](const std::vector<SaverRun>& runs, double SaverRun::*field) {
    std::vector<double> values;
    for (const SaverRun& run : runs) values.push_back(run.*field);
    return values;
  };
  const auto total = [](const std::vector<SaverRun>& runs) {
    std::vector<double> values;
    for (const SaverRun& run : runs) values.push_back(run.program + run.server);
    return values;
  };
  const auto ratio = [](const std::vector<double>& of, const std::vector<double>& to) {
    std::vector<double> values;
    for (std::size_t i = 0; i < of.size() && i < to.size(); ++i)
      values.push_back(to[i] > 0 ? of[i] / to[i] : 0);
    return values;
  };
  for (const auto& [name, runs] : {std::pair{"show A", &a}, std::pair{"show D", &d},
                                   std::pair{"phosphor", &p}}) {
    if (runs->empty()) continue;
    std::printf(" %s\n", name);
    Print("program CPU", column(*runs, &SaverRun::program), "% of a core");
    Print("X server CPU", column(*runs, &SaverRun::server), "% of a core");
    Print("program + X server CPU", total(*runs), "% of a core");
    Print("frames a second", column(*runs, &SaverRun::fps), "/s",
          runs == &p ? "" : ">= 58");
  }
  if (!p.empty()) {
    std::printf(" against phosphor, round by round\n");
    Print("show A: program + X server", ratio(total(a), total(p)), "x", "<= 5.0");
    Print("show A: X server alone", ratio(column(a, &SaverRun::server), column(p, &SaverRun::server)),
          "x");
    Print("show D: program + X server", ratio(total(d), total(p)), "x", "<= 1.0");
    Print("show D: X server alone", ratio(column(d, &SaverRun::server), column(p, &SaverRun::server)),
          "x");
  }
}

// Escape in the program's own window once the show runs, to the end of the process.
// xdotool is started beforehand and given the key on its standard input, so that
// its own start-up stays out of the figure.
double EscapeToExitMs(Display* display, const char* path, const char* show) {
  const pid_t pid = Start({path, "--window", "--show", show});
  Window window = 0;
  const double start = Now();
  while (window == 0 && Now() - start < 10) {
    window = FindWindow(display, DefaultRootWindow(display));
    usleep(10'000);
  }
  FILE* keys = popen("xdotool -", "w");
  if (window == 0 || keys == nullptr) {
    if (keys != nullptr) pclose(keys);
    End(pid);
    return -1;
  }
  std::fprintf(keys, "windowfocus --sync %lu\n", window);
  std::fflush(keys);
  while (Now() - start < 15) usleep(20'000);  // the intro, its hold and the show's opening
  const double pressed = Now();
  std::fprintf(keys, "key Escape\n");
  std::fflush(keys);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Now() - pressed > 5) {
      End(pid);
      pclose(keys);
      return -1;
    }
    usleep(100);
  }
  const double ended = Now();
  pclose(keys);
  usleep(300'000);
  return (ended - pressed) * 1000.0;
}

void EscapeFigures(Display* display, const char* path, const char* landed, int rounds) {
  std::printf("\nEscape to exit in the window (720x540), %d rounds%s\n", rounds,
              landed != nullptr ? ", against the landed build" : "");
  for (const char* show : {"A", "D"}) {
    std::vector<double> now, before;
    for (int round = 0; round < rounds; ++round) {
      now.push_back(EscapeToExitMs(display, path, show));
      if (landed != nullptr) before.push_back(EscapeToExitMs(display, landed, show));
    }
    std::printf(" show %s\n", show);
    Print("this build", now, "ms");
    if (landed == nullptr) continue;
    Print("the landed build", before, "ms");
    std::printf("  %-38s %+.2f ms   target within 2 ms\n", "median, this build less the landed",
                Of(now).median - Of(before).median);
  }
}

void OwnWindowFigures(Display* display, const char* path);

}  // namespace

int main(int argc, char** argv) {
  const char* path = DNASAVER_PATH;
  const char* landed = nullptr;
  int rounds = 3;
  bool own = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--landed" && i + 1 < argc) {
      landed = argv[++i];
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--skip-own") {
      own = false;
    } else {
      path = argv[i];
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_figures: no X display (run it under xvfb-run)\n");
    return 1;
  }
  if (own) OwnWindowFigures(display, path);
  ScreensaverFigures(display, path, rounds);
  EscapeFigures(display, path, landed, rounds);
  XCloseDisplay(display);
  return 0;
}

namespace {

void OwnWindowFigures(Display* display, const char* path) {
  std::printf("dnasaver: %s --window, on display %s\n", path, DisplayString(display));
  const double start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(path, path, "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  Window window = 0;
  while (Now() - start < 10) {
    if (window == 0) window = FindWindow(display, DefaultRootWindow(display));
    if (window != 0 && ShowsIntro(display, window)) break;
    usleep(1000);
  }
  std::printf("start to first intro frame:   %6.1f ms\n", (Now() - start) * 1000.0);
  std::printf("CPU during the 5 s hold:      %6.2f %% of a core\n", 100.0 * CpuShare(pid, 3.0));
  Key(window, "space");
  usleep(500000);
  std::printf("CPU at the menu:              %6.2f %% of a core\n", 100.0 * CpuShare(pid, 5.0));
  std::printf("peak memory (VmHWM) at menu:  %6ld kB\n", PeakKb(pid));
  Key(window, "f");
  usleep(9000000);
  std::printf("mode F CPU:                   %6.2f %% of a core\n", 100.0 * CpuShare(pid, 4.0));
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);

  const pid_t flat_out = fork();
  if (flat_out == 0) {
    execl(path, path, "--window", "--show", "A", static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(15000000);  // the intro, its hold and show A's opening
  std::printf("mode A CPU:                   %6.1f %% of a core\n",
              100.0 * CpuShare(flat_out, 2.0));
  std::printf("peak memory in mode A:        %6ld kB\n", PeakKb(flat_out));
  kill(flat_out, SIGTERM);
  int status = 0;
  waitpid(flat_out, &status, 0);
  std::printf("SIGTERM in mode A:            status %d\n",
              WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
}

}  // namespace
