// Runs the built dnasaver in its window on the X display in DISPLAY (under xvfb-run,
// say) and prints what it costs: time to the first intro frame, CPU while the show
// waits, peak memory, and CPU in the flat-out show A. Keys go in through xdotool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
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

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : DNASAVER_PATH;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_figures: no X display (run it under xvfb-run)\n");
    return 1;
  }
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
  XCloseDisplay(display);
  return 0;
}
