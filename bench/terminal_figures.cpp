// Runs the built dnasaver in a pseudo-terminal and prints what it costs: time to the
// first intro frame, CPU while it waits, peak memory, bytes sent to the terminal,
// and the time from Escape to the end of the process. With --render-only, what
// drawing alone costs: 60 frames a second of a screen that changes whole, with no
// show behind them, the floor under every flat-out show's figure.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "console/terminal/terminal_console.h"

namespace {

// The terminal console with a way to wait for a frame, as a paced show does.
class FrameDriver : public dnasaver::TerminalConsole {
 public:
  void NextFrame(std::int64_t until_ns) { WaitForFrameOrKey(until_ns); }
};

// Runs in the pseudo-terminal: rewrites every cell of rows 1 to 24 each frame.
int RenderOnlyChild() {
  std::setlocale(LC_ALL, "");
  FrameDriver console;
  std::uint32_t x = 12345;
  std::int64_t frame = dnasaver::TerminalConsole::NowNs();
  for (;;) {
    console.Locate(1, 1);
    for (int cell = 0; cell < 24 * 80; ++cell) {
      x = x * 1103515245u + 12345u;
      const char letter = "ACGT"[(x >> 16) & 3];
      console.Put(std::string_view(&letter, 1));
    }
    frame += dnasaver::kFrameNs;
    console.NextFrame(frame);
    if (console.PollKey() == dnasaver::kEscape) console.EndProgram();
  }
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Child {
  pid_t pid = -1;
  int master = -1;
  std::string output;
  std::size_t bytes = 0;

  // Reads what the program writes for `seconds`, or until `text` has appeared.
  bool Read(double seconds, const char* text = nullptr) {
    const double end = Now() + seconds;
    for (;;) {
      if (text != nullptr && output.find(text) != std::string::npos) return true;
      const double left = end - Now();
      if (left <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      bytes += static_cast<std::size_t>(n);
      output.append(buffer, static_cast<std::size_t>(n));
      if (output.size() > (1 << 20)) output.erase(0, output.size() - (1 << 16));
    }
  }
  void Type(const char* keys) { [[maybe_unused]] auto n = write(master, keys, std::strlen(keys)); }
  // Time on a CPU, in nanoseconds as the scheduler counts them: the clock ticks
  // of /proc/PID/stat are too coarse for figures under 1%.
  double CpuSeconds() const {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e9;
  }
  long PeakKb() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
  }
};

Child Start(const char* path, const char* audio_driver = nullptr, const char* argument = nullptr) {
  Child child;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    if (audio_driver != nullptr) setenv("SDL_AUDIODRIVER", audio_driver, 1);
    execl(path, path, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

double CpuShare(Child& child, double seconds) {
  const double cpu = child.CpuSeconds();
  const double start = Now();
  child.Read(seconds);
  return (child.CpuSeconds() - cpu) / (Now() - start);
}

// Escape, and the time until the process has ended.
double EscapeToExitMs(Child& child) {
  const double start = Now();
  child.Type("\x1b");
  int status = 0;
  while (waitpid(child.pid, &status, WNOHANG) == 0) child.Read(0.001);
  return (Now() - start) * 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--render-child") == 0) {
    try {
      return RenderOnlyChild();
    } catch (const dnasaver::ProgramEnd& end) {
      return end.status;
    }
  }
  if (argc > 1 && std::strcmp(argv[1], "--render-only") == 0) {
    Child child = Start("/proc/self/exe", nullptr, "--render-child");
    child.Read(1.0);
    std::printf("render only, 60 whole frames a second, CPU: %6.2f %% of a core\n",
                100.0 * CpuShare(child, 3.0));
    const std::size_t before = child.bytes;
    child.Read(2.0);
    std::printf("render only, bytes to the terminal:          %6.0f kB/s\n",
                (child.bytes - before) / 2.0 / 1024);
    EscapeToExitMs(child);
    return 0;
  }
  const char* path = argc > 1 ? argv[1] : DNASAVER_PATH;
  std::printf("dnasaver: %s\n", path);

  {
    const double start = Now();
    Child child = Start(path);
    child.Read(2.0, "HELIXOMARVENTIS");
    std::printf("start to first intro frame:   %6.1f ms\n", (Now() - start) * 1000.0);
    std::printf("CPU during the 5 s hold:      %6.2f %% of a core\n", 100.0 * CpuShare(child, 3.0));
    child.Type(" ");
    child.Read(1.0, "Quentarbloom");
    child.Read(0.5);
    const std::size_t before = child.bytes;
    std::printf("CPU at the menu:              %6.2f %% of a core\n", 100.0 * CpuShare(child, 5.0));
    std::printf("bytes sent while unchanged:   %6zu in 5 s\n", child.bytes - before);
    std::printf("peak memory (VmHWM) at menu:  %6ld kB\n", child.PeakKb());
    child.Type("a");
    // The opening (8.5 s, longer on a loaded machine), then two seconds of the mode:
    // its pace is measured in the first few tenths.
    child.Read(10.5);
    std::printf("mode A CPU:                   %6.1f %% of a core\n", 100.0 * CpuShare(child, 2.0));
    const std::size_t a_bytes = child.bytes;
    child.Read(2.0);
    std::printf("mode A bytes to the terminal: %6.0f kB/s\n", (child.bytes - a_bytes) / 2.0 / 1024);
    std::printf("peak memory in mode A:        %6ld kB\n", child.PeakKb());
    std::printf("Escape to exit in mode A:     %6.1f ms\n", EscapeToExitMs(child));
  }
  {
    Child child = Start(path);
    child.Read(2.0, "HELIXOMARVENTIS");
    child.Type("d");
    child.Read(3.0);  // the opening (1 s), then two seconds of the mode
    std::printf("mode D CPU:                   %6.1f %% of a core\n", 100.0 * CpuShare(child, 2.0));
    const std::size_t d_bytes = child.bytes;
    child.Read(2.0);
    std::printf("mode D bytes to the terminal: %6.0f kB/s\n", (child.bytes - d_bytes) / 2.0 / 1024);
    std::printf("Escape to exit in mode D:     %6.1f ms\n", EscapeToExitMs(child));
  }
  // A waiting show, and the show with tones (SDL's dummy driver stands in for a sound card).
  struct Waiting {
    char key;
    const char* label;
    const char* audio_driver;
    const char* name;
  };
  for (const Waiting& w :
       {Waiting{'f', "QUENTARBLOOM!", nullptr, "F"}, Waiting{'b', "RANDOM!", nullptr, "B"},
        Waiting{'c', "SOUND!", "dummy", "C"}}) {
    Child child = Start(path, w.audio_driver);
    child.Read(2.0, "HELIXOMARVENTIS");
    const char key[2] = {w.key, '\0'};
    child.Type(key);
    child.Read(12.0, w.label);
    child.Read(3.0);
    std::printf("mode %s CPU:                   %6.2f %% of a core\n", w.name,
                100.0 * CpuShare(child, 4.0));
    std::printf("peak memory in mode %s:        %6ld kB\n", w.name, child.PeakKb());
    std::printf("Escape to exit in mode %s:     %6.1f ms\n", w.name, EscapeToExitMs(child));
  }
  return 0;
}
