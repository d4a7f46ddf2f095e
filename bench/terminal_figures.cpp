// Runs the built dnasaver in a pseudo-terminal and prints what it costs: time to the
// first intro frame, CPU while it waits, peak memory, bytes sent to the terminal,
// and the time from Escape to the end of the process.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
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
  double CpuSeconds() const {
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
  long PeakKb() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
  }
};

Child Start(const char* path, const char* audio_driver = nullptr) {
  Child child;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    if (audio_driver != nullptr) setenv("SDL_AUDIODRIVER", audio_driver, 1);
    execl(path, path, static_cast<char*>(nullptr));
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
    child.Read(9.0);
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
    child.Read(2.0);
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
       {Waiting{'f', "QUENTARBLOOM!", nullptr, "F"}, Waiting{'c', "SOUND!", "dummy", "C"}}) {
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
