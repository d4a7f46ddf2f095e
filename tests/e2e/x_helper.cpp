// What the window tests need of X beyond xdotool and xwd:
//   x_helper hold WIDTH HEIGHT  makes a window that holds the button presses, as a
//                               screensaver framework does, prints its id and waits
//   x_helper close ID           asks window ID to close, as a window manager does
//   x_helper colours FILE [X Y WIDTH HEIGHT]
//                               counts a picture's pixels (an xwd file) per VGA colour,
//                               all of them or those of the rectangle
//   x_helper named NAME         prints the ids of the top-level windows named NAME (in
//                               _NET_WM_NAME, which SDL's message box alone sets)
//   x_helper toplevels          prints "ID PID" for each mapped top-level window, PID
//                               from its _NET_WM_PID (0 without one)
//   x_helper frame SECONDS ACTION PROGRAM [ARGUMENT...]
//                               a stand-in screensaver framework: makes a window, starts
//                               PROGRAM on it (XSCREENSAVER_WINDOW names it; %w in an
//                               argument stands for its id, %d for it in decimal),
//                               prints "window ID pid PID", and after SECONDS does
//                               ACTION: TERM, INT or HUP sends that signal; destroy
//                               destroys the window; TERM+destroy does both, in that
//                               order; none does nothing. Then prints "status S after
//                               MS ms" once the program has ended (S as a shell gives
//                               it, 128 + the signal for a death by a signal), or
//                               "running after MS ms" if it is still there 10 s later
//                               (and then kills it).
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/vga/vga_palette.h"

namespace {

int Hold(int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(
      display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, BlackPixel(display, screen), WhitePixel(display, screen));
  // Only one client may select button presses on a window; this one has them now.
  XSelectInput(display, window, ButtonPressMask | ExposureMask | StructureNotifyMask);
  XStoreName(display, window, "x_helper holder");
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

int Close(Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

// Calls `each(display, window)` for every child of the root window, which with no
// window manager, as under the tests' Xvfb, are the top-level windows.
template <typename Each>
int ForEachTopLevel(Each each) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) each(display, children[i]);
  if (children != nullptr) XFree(children);
  XCloseDisplay(display);
  return 0;
}

int Named(const char* name) {
  return ForEachTopLevel([name](Display* display, Window window) {
    const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    XTextProperty text{};
    if (XGetTextProperty(display, window, &text, net_name) && text.value != nullptr) {
      if (std::string(reinterpret_cast<char*>(text.value), text.nitems) == name)
        std::printf("0x%lx\n", window);
      XFree(text.value);
    }
  });
}

// The mapped top-level windows, each with its _NET_WM_PID (0 where it has none).
int TopLevels() {
  return ForEachTopLevel([](Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
      return;
    const Atom net_pid = XInternAtom(display, "_NET_WM_PID", False);
    long pid = 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, window, net_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &left, &value) == Success &&
        value != nullptr) {
      if (format == 32 && items == 1) pid = *reinterpret_cast<long*>(value);
      XFree(value);
    }
    std::printf("0x%lx %ld\n", window, pid);
  });
}

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The shell's status of an ended child, or -1 while it runs.
int Reap(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, WNOHANG) != child) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

int Frame(double seconds, const std::string& action, char** program) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480,
                                            0, BlackPixel(display, screen),
                                            BlackPixel(display, screen));
  XSelectInput(display, window, ButtonPressMask | ExposureMask | StructureNotifyMask);
  XMapWindow(display, window);
  XSync(display, False);
  char id[32], decimal[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  std::snprintf(decimal, sizeof decimal, "%lu", window);
  std::vector<std::string> words;
  for (char** word = program; *word != nullptr; ++word) {
    std::string text = *word;
    if (const auto at = text.find("%w"); at != std::string::npos) text.replace(at, 2, id);
    if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, decimal);
    words.push_back(text);
  }
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    setenv("XSCREENSAVER_WINDOW", id, 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::printf("window %s pid %d\n", id, static_cast<int>(child));
  std::fflush(stdout);
  const double start = Seconds();
  int status = -1;
  while (status < 0 && Seconds() - start < seconds) {
    usleep(1000);
    status = Reap(child);
  }
  if (status >= 0) {
    std::printf("status %d before the action\n", status);
    return 0;
  }
  const double acted = Seconds();
  if (action == "TERM" || action == "TERM+destroy") kill(child, SIGTERM);
  if (action == "INT") kill(child, SIGINT);
  if (action == "HUP") kill(child, SIGHUP);
  if (action == "destroy" || action == "TERM+destroy") {
    XDestroyWindow(display, window);
    XSync(display, False);
  }
  while ((status = Reap(child)) < 0 && Seconds() - acted < 10) usleep(250);
  const double ms = (Seconds() - acted) * 1e3;
  if (status < 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::printf("running after %.1f ms\n", ms);
  } else {
    std::printf("status %d after %.1f ms\n", status, ms);
  }
  XCloseDisplay(display);
  return 0;
}

std::uint32_t Be32(const std::vector<unsigned char>& data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 |
         data[at + 3];
}

int Shift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A ZPixmap of 24 or 32 bits per pixel, as xwd writes a TrueColor window; `area` is
// x, y, width and height, or all zeros for the whole picture.
int Colours(const char* path, std::array<std::uint32_t, 4> area) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), {});
  if (data.size() < 100) return 1;
  const std::uint32_t header = Be32(data, 0), format = Be32(data, 8), width = Be32(data, 16),
                      height = Be32(data, 20), byte_order = Be32(data, 28), bpp = Be32(data, 44),
                      line = Be32(data, 48), red = Be32(data, 56), green = Be32(data, 60),
                      blue = Be32(data, 64), colours = Be32(data, 76);
  if (format != 2 || (bpp != 32 && bpp != 24)) return 1;
  const std::size_t pixels = header + colours * 12;
  if (data.size() < pixels + static_cast<std::size_t>(line) * height) return 1;
  if (area[2] == 0) area = {0, 0, width, height};
  if (area[0] + area[2] > width || area[1] + area[3] > height) return 1;
  std::array<long, 17> counts{};
  for (std::uint32_t y = area[1]; y < area[1] + area[3]; ++y) {
    for (std::uint32_t x = area[0]; x < area[0] + area[2]; ++x) {
      const unsigned char* p = &data[pixels + y * line + x * (bpp / 8)];
      std::uint32_t value = 0;
      for (std::uint32_t b = 0; b < bpp / 8; ++b) {
        value |= byte_order == 0 ? static_cast<std::uint32_t>(p[b]) << (8 * b)
                                 : static_cast<std::uint32_t>(p[b]) << (8 * (bpp / 8 - 1 - b));
      }
      const dnasaver::Rgb rgb{static_cast<std::uint8_t>((value & red) >> Shift(red)),
                              static_cast<std::uint8_t>((value & green) >> Shift(green)),
                              static_cast<std::uint8_t>((value & blue) >> Shift(blue))};
      std::size_t index = 16;
      for (std::size_t c = 0; c < 16; ++c)
        if (dnasaver::kVgaPalette[c] == rgb) index = c;
      ++counts[index];
    }
  }
  std::printf("size %ux%u\n", width, height);
  for (std::size_t c = 0; c < 16; ++c)
    if (counts[c] > 0) std::printf("colour %zu %ld\n", c, counts[c]);
  if (counts[16] > 0) std::printf("other %ld\n", counts[16]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
    return Hold(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "close") == 0)
    return Close(std::strtoul(argv[2], nullptr, 0));
  if (argc == 3 && std::strcmp(argv[1], "colours") == 0) return Colours(argv[2], {});
  if (argc == 7 && std::strcmp(argv[1], "colours") == 0) {
    std::array<std::uint32_t, 4> area{};
    for (std::size_t i = 0; i < 4; ++i)
      area[i] = static_cast<std::uint32_t>(std::strtoul(argv[3 + i], nullptr, 10));
    return Colours(argv[2], area);
  }
  if (argc == 3 && std::strcmp(argv[1], "named") == 0) return Named(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "toplevels") == 0) return TopLevels();
  if (argc >= 5 && std::strcmp(argv[1], "frame") == 0)
    return Frame(std::atof(argv[2]), argv[3], argv + 4);
  std::fprintf(stderr,
               "usage: x_helper hold WIDTH HEIGHT | close ID | colours FILE [X Y WIDTH HEIGHT] |\n"
               "       named NAME | toplevels | frame SECONDS ACTION PROGRAM [ARGUMENT...]\n");
  return 2;
}
