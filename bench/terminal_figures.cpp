// Runs the built dnasaver in a pseudo-terminal and prints what it costs: time to the
// first intro frame, CPU while it waits, peak memory, bytes sent to the terminal,
// and the time from Escape to the end of the process. With --render-only, what
// drawing alone costs: 60 frames a second of a screen that changes whole, with no
// show behind them, the floor under every flat-out show's figure.
//
// With --side-by-side LANDED [ROUNDS], the paced shows A and D in tmux at 80x25
// against cmatrix's default in tmux, in rounds (3 unless told), each figure as the
// minimum, median and maximum of the rounds: the program's and the tmux server's CPU,
// bytes and frames a second, A at 80x25 against 400x120 (CPU and peak memory), the
// time from Escape to the end against the build at LANDED, and the same time on a
// terminal that reads 2 kB a second. Beside cmatrix, the floor under any program that
// shows 60 frames a second in tmux: one that only wakes and writes a few bytes.
//
// With --xterm LANDED [ROUNDS], under an X server (xvfb-run), show A in xterm at
// 80x25, this build and the one at LANDED, against cmatrix at its nearest frame rate
// (-u 2): the program's, xterm's and the X server's CPU, alone and together.
#include <dirent.h>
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
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/terminal/terminal_console.h"
#include "x_server.h"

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


// ---------------------------------------------------------------- side by side in tmux

// Time on a CPU of any process, as the scheduler counts it.
double CpuOf(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  schedstat >> ns;
  return ns / 1e9;
}

long PeakKbOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Bytes written and write calls made, from /proc/PID/io: a frame is one write.
struct Io {
  double bytes = 0;
  double writes = 0;
};
Io IoOf(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  double value = 0;
  Io out;
  while (io >> key >> value) {
    if (key == "wchar:") out.bytes = value;
    if (key == "syscw:") out.writes = value;
  }
  return out;
}

// Whether the process has ended (a zombie counts as ended).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A tmux server of its own, with one window running a command.
class Tmux {
 public:
  Tmux(int columns, int rows, const std::string& command) {
    static int count = 0;
    socket_ = "dnasaver-figures-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    Run("-f /dev/null new-session -d -s figures -x " + std::to_string(columns) + " -y " +
        std::to_string(rows) + " 'sleep 600'");
    Run("set -g escape-time 0");
    Run("set -g status off");
    Run("set -g default-terminal tmux-256color");
    Run("new-window -d -t figures:1 \"" + command + "\"");
    server_ = std::atoi(Output(Prefix() + "display -p '#{pid}'").c_str());
    usleep(300'000);
    program_ = std::atoi(Output(Prefix() + "display -p -t figures:1 '#{pane_pid}'").c_str());
  }
  ~Tmux() { Run("kill-server"); }
  std::string Prefix() const { return "tmux -L " + socket_ + " "; }
  void Run(const std::string& arguments) const {
    [[maybe_unused]] const int status = std::system((Prefix() + arguments + " 2>/dev/null").c_str());
  }
  void Keys(const std::string& keys) const { Run("send-keys -t figures:1 " + keys); }
  std::string Screen() const { return Output(Prefix() + "capture-pane -p -t figures:1"); }
  bool WaitFor(const std::string& text, double seconds) const {
    const double end = Now() + seconds;
    while (Now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      usleep(100'000);
    }
    return false;
  }
  pid_t Server() const { return server_; }
  pid_t Program() const { return program_; }

 private:
  std::string socket_;
  pid_t server_ = -1;
  pid_t program_ = -1;
};

struct Sample {
  double program_cpu = 0;  // share of a core
  double tmux_cpu = 0;
  double bytes_per_second = 0;
  double writes_per_second = 0;
};

Sample Measure(const Tmux& tmux, double seconds) {
  const double p0 = CpuOf(tmux.Program()), t0 = CpuOf(tmux.Server()), start = Now();
  const Io io0 = IoOf(tmux.Program());
  usleep(static_cast<useconds_t>(seconds * 1e6));
  const double elapsed = Now() - start;
  const Io io1 = IoOf(tmux.Program());
  return {(CpuOf(tmux.Program()) - p0) / elapsed, (CpuOf(tmux.Server()) - t0) / elapsed,
          (io1.bytes - io0.bytes) / elapsed, (io1.writes - io0.writes) / elapsed};
}

// From the keystroke until the process has ended.
double EscapeToEndMs(const Tmux& tmux) {
  const double start = Now();
  tmux.Keys("Escape");
  while (!Ended(tmux.Program()) && Now() - start < 20) usleep(200);
  return (Now() - start) * 1000.0;
}

// Starts a show from the intro: a key cuts the hold, the show's key at the menu, and
// its opening waited out.
bool StartShow(const Tmux& tmux, char show) {
  if (!tmux.WaitFor("HELIXOMARVENTIS", 5)) return false;
  tmux.Keys("Space");
  if (!tmux.WaitFor("Quentarbloom", 5)) return false;
  tmux.Keys(std::string(1, show));
  usleep(show == 'a' ? 10'500'000 : 3'000'000);
  return true;
}

// A pseudo-terminal that the program writes to and this reads at `bytes_per_second`,
// never more than the rate allows since the start.
double SlowEscapeToEndMs(const char* path, char show, double bytes_per_second, double* writes) {
  Child child = Start(path);
  const double begun = Now();
  double taken = 0;
  const auto read_at_rate = [&](double seconds, bool until_ended) {
    const double end = Now() + seconds;
    int status = 0;
    while (until_ended ? waitpid(child.pid, &status, WNOHANG) == 0 : Now() < end) {
      const double allowed = (Now() - begun) * bytes_per_second - taken;
      if (allowed >= 1) {
        char buffer[4096];
        pollfd p{child.master, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
          const ssize_t n =
              read(child.master, buffer, std::min<std::size_t>(sizeof buffer, static_cast<std::size_t>(allowed)));
          if (n > 0) taken += static_cast<double>(n);
        }
      }
      usleep(2'000);
    }
  };
  read_at_rate(3.0, false);
  child.Type(" ");
  read_at_rate(3.0, false);
  const char key[2] = {show, '\0'};
  child.Type(key);
  read_at_rate(show == 'a' ? 12.0 : 4.0, false);
  const Io before = IoOf(child.pid);
  read_at_rate(2.0, false);
  *writes = (IoOf(child.pid).writes - before.writes) / 2.0;
  const double start = Now();
  child.Type("\x1b");
  read_at_rate(0, true);
  return (Now() - start) * 1000.0;
}

struct Spread {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  double Median() const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
  double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// Runs in tmux: the least a program showing 60 frames a second can do. It wakes at
// each frame's time, as from a wait for a key, and writes two short words in new
// places, and does nothing else: what the kernel, the wake-ups and tmux cost.
int FloorChild() {
  std::int64_t next = dnasaver::TerminalConsole::NowNs();
  std::uint32_t x = 12345;
  for (;;) {
    next += dnasaver::kFrameNs;
    const std::int64_t left = std::max<std::int64_t>(next - dnasaver::TerminalConsole::NowNs(), 0);
    const timespec timeout{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&input, 1, &timeout, nullptr) > 0) return 0;  // any key ends it
    char frame[96];
    x = x * 1103515245u + 12345u;
    const int length = std::snprintf(frame, sizeof frame, "\x1b[%u;%uH\x1b[3%um Helixom \x1b[%u;%uH Caduna ",
                                     1 + (x >> 8) % 24, 1 + (x >> 16) % 60, 1 + (x >> 4) % 7,
                                     1 + (x >> 12) % 24, 1 + (x >> 20) % 60);
    if (write(STDOUT_FILENO, frame, static_cast<std::size_t>(length)) < 0) return 1;
  }
}

std::string OwnPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

int SideBySide(const char* path, const char* landed, int rounds) {
  std::map<std::string, Spread> f;
  std::vector<std::string> order;
  const auto add = [&](const std::string& name, double value) {
    if (!f.count(name)) order.push_back(name);
    f[name].Add(value);
  };
  const std::string env = "env LC_ALL=C.UTF-8 TERM=tmux-256color ";
  for (int round = 1; round <= rounds; ++round) {
    std::fprintf(stderr, "round %d of %d\n", round, rounds);
    {
      Tmux tmux(80, 25, env + "cmatrix");
      usleep(2'000'000);
      const Sample s = Measure(tmux, 5.0);
      add("cmatrix: program CPU %", 100 * s.program_cpu);
      add("cmatrix: tmux CPU %", 100 * s.tmux_cpu);
      add("cmatrix: kB/s", s.bytes_per_second / 1000);
    }
    {
      Tmux tmux(80, 25, env + OwnPath() + " --floor-child");
      usleep(2'000'000);
      const Sample s = Measure(tmux, 5.0);
      add("floor: program CPU %", 100 * s.program_cpu);
      add("floor: tmux CPU %", 100 * s.tmux_cpu);
      add("floor: program / cmatrix", s.program_cpu * 100 / f["cmatrix: program CPU %"].values.back());
    }
    for (const char show : {'a', 'd'}) {
      const std::string name(1, static_cast<char>(show - 'a' + 'A'));
      Sample cm{f["cmatrix: program CPU %"].values.back() / 100, f["cmatrix: tmux CPU %"].values.back() / 100};
      for (const char* build : {path, landed}) {
        const bool ours = build == path;
        Tmux tmux(80, 25, env + build);
        if (!StartShow(tmux, show)) {
          std::fprintf(stderr, "show %s did not start\n", name.c_str());
          return 1;
        }
        const Sample s = Measure(tmux, 5.0);
        const std::string who = ours ? "show " + name : "landed " + name;
        add(who + ": program CPU %", 100 * s.program_cpu);
        add(who + ": tmux CPU %", 100 * s.tmux_cpu);
        if (ours) {
          add(who + ": program / cmatrix", s.program_cpu / cm.program_cpu);
          add(who + ": tmux / cmatrix's tmux", s.tmux_cpu / cm.tmux_cpu);
          add(who + ": kB/s", s.bytes_per_second / 1000);
          add(who + ": frames/s (one write each)", s.writes_per_second);
          add(who + ": kB/frame", s.bytes_per_second / std::max(1.0, s.writes_per_second) / 1000);
          if (show == 'a') add("show A 80x25: peak RSS kB", static_cast<double>(PeakKbOf(tmux.Program())));
        } else {
          add(who + ": kB/s", s.bytes_per_second / 1000);
        }
        add(who + ": Escape to exit ms", EscapeToEndMs(tmux));
      }
      add("show " + name + ": Escape ms, ours - landed",
          f["show " + name + ": Escape to exit ms"].values.back() -
              f["landed " + name + ": Escape to exit ms"].values.back());
    }
    {
      Tmux tmux(400, 120, env + path);
      if (!StartShow(tmux, 'a')) return 1;
      const Sample s = Measure(tmux, 5.0);
      add("show A 400x120: program CPU %", 100 * s.program_cpu);
      add("show A 400x120: peak RSS kB", static_cast<double>(PeakKbOf(tmux.Program())));
      add("show A 400x120 / 80x25: CPU", s.program_cpu * 100 / f["show A: program CPU %"].values.back());
      add("show A 400x120 / 80x25: peak RSS",
          f["show A 400x120: peak RSS kB"].values.back() / f["show A 80x25: peak RSS kB"].values.back());
      EscapeToEndMs(tmux);
    }
    for (const char show : {'a', 'd'}) {
      const std::string name(1, static_cast<char>(show - 'a' + 'A'));
      for (const char* build : {path, landed}) {
        double frames = 0;
        const double ms = SlowEscapeToEndMs(build, show, 2000, &frames);
        const std::string who = build == path ? "show " : "landed ";
        add(who + name + " at 2 kB/s: Escape to exit ms", ms);
        add(who + name + " at 2 kB/s: write calls/s", frames);
      }
    }
  }
  std::printf("%-44s %10s %10s %10s   (%d rounds)\n", "", "min", "median", "max", rounds);
  for (const std::string& name : order) {
    const Spread& s = f[name];
    std::printf("%-44s %10.3f %10.3f %10.3f\n", name.c_str(), s.Min(), s.Median(), s.Max());
  }
  return 0;
}

// ---------------------------------------------------------------- in xterm

// An xterm of 80x25 running one command, and the command's own process.
class Xterm {
 public:
  explicit Xterm(const std::vector<std::string>& command) {
    std::vector<std::string> args = {"xterm", "-geometry", "80x25", "-tn", "xterm-256color", "-e"};
    args.insert(args.end(), command.begin(), command.end());
    xterm_ = fork();
    if (xterm_ == 0) {
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execvp("xterm", argv.data());
      _exit(127);
    }
    const double end = Now() + 10;
    while (program_ <= 0 && Now() < end) {
      usleep(50'000);
      std::ifstream children("/proc/" + std::to_string(xterm_) + "/task/" + std::to_string(xterm_) + "/children");
      children >> program_;
    }
  }
  ~Xterm() {
    if (program_ > 0) kill(program_, SIGTERM);
    const double end = Now() + 5;
    while (waitpid(xterm_, nullptr, WNOHANG) == 0) {
      if (Now() > end) {
        kill(xterm_, SIGKILL);
        waitpid(xterm_, nullptr, 0);
        break;
      }
      usleep(20'000);
    }
  }
  pid_t Program() const { return program_; }
  pid_t Terminal() const { return xterm_; }
  // Waits until the program writes at least `writes_per_second`, as a running show does.
  bool WaitForWrites(double writes_per_second, double seconds) const {
    const double end = Now() + seconds;
    while (Now() < end) {
      const double before = IoOf(program_).writes;
      usleep(500'000);
      if ((IoOf(program_).writes - before) * 2 >= writes_per_second) return true;
    }
    return false;
  }

 private:
  pid_t xterm_ = -1;
  pid_t program_ = -1;
};

struct XtermSample {
  double program = 0;  // shares of a core
  double xterm = 0;
  double server = 0;
  double program_writes = 0;  // a second
  double xterm_writes = 0;
  double Together() const { return program + xterm + server; }
};

XtermSample MeasureXterm(const Xterm& xterm, pid_t server, double seconds) {
  const double p0 = CpuOf(xterm.Program()), x0 = CpuOf(xterm.Terminal()), s0 = CpuOf(server);
  const Io pio = IoOf(xterm.Program()), xio = IoOf(xterm.Terminal());
  const double start = Now();
  usleep(static_cast<useconds_t>(seconds * 1e6));
  const double t = Now() - start;
  return {(CpuOf(xterm.Program()) - p0) / t, (CpuOf(xterm.Terminal()) - x0) / t, (CpuOf(server) - s0) / t,
          (IoOf(xterm.Program()).writes - pio.writes) / t, (IoOf(xterm.Terminal()).writes - xio.writes) / t};
}

// Show A in xterm 80x25 on the X server of DISPLAY, this build's and the one at
// LANDED, against cmatrix at its nearest frame rate (-u 2, about 49 frames a
// second): the program's, xterm's and the X server's CPU, and the three together.
int InXterm(const char* path, const char* landed, int rounds) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  const char* display = std::getenv("DISPLAY");
  const pid_t server = display == nullptr ? 0 : XServerOf(display);
  if (server <= 0) {
    std::fprintf(stderr, "terminal_figures: no X server for DISPLAY (run it under xvfb-run)\n");
    return 1;
  }
  std::map<std::string, Spread> f;
  std::vector<std::string> order;
  const auto add = [&](const std::string& name, double value) {
    if (!f.count(name)) order.push_back(name);
    f[name].Add(value);
  };
  const auto add_sample = [&](const std::string& who, const XtermSample& s) {
    add(who + ": program CPU %", 100 * s.program);
    add(who + ": xterm CPU %", 100 * s.xterm);
    add(who + ": X server CPU %", 100 * s.server);
    add(who + ": together CPU %", 100 * s.Together());
    add(who + ": program writes/s", s.program_writes);
    add(who + ": xterm writes/s", s.xterm_writes);
  };
  for (int round = 1; round <= rounds; ++round) {
    std::fprintf(stderr, "xterm round %d of %d\n", round, rounds);
    XtermSample matrix;
    {
      Xterm xterm({"cmatrix", "-u", "2"});
      usleep(2'000'000);
      matrix = MeasureXterm(xterm, server, 5.0);
      add_sample("cmatrix -u 2", matrix);
    }
    {
      // The floor: 60 whole new screens of letters a second, written by the terminal
      // console with no show at all. What xterm and the X server spend on it, any
      // program showing show A's picture spends.
      Xterm xterm({self, "--render-child"});
      if (!xterm.WaitForWrites(30, 30)) {
        std::fprintf(stderr, "the render-only floor did not start\n");
        return 1;
      }
      usleep(1'000'000);
      const XtermSample s = MeasureXterm(xterm, server, 5.0);
      add_sample("render only", s);
      add("render only: xterm and X server CPU %", 100 * (s.xterm + s.server));
      add("render only, xterm and X server / cmatrix -u 2, together", (s.xterm + s.server) / matrix.Together());
    }
    for (const char* build : {path, landed}) {
      const std::string who = build == path ? "show A" : "landed A";
      Xterm xterm({build, "--show", "A"});
      // The intro and the opening, then the stream at its pace.
      if (!xterm.WaitForWrites(30, 30)) {
        std::fprintf(stderr, "%s did not start\n", who.c_str());
        return 1;
      }
      usleep(1'000'000);
      const XtermSample s = MeasureXterm(xterm, server, 5.0);
      add_sample(who, s);
      add(who + " / cmatrix -u 2, together", s.Together() / matrix.Together());
    }
  }
  std::printf("xterm 80x25 under Xvfb %-34s %10s %10s %10s   (%d rounds)\n", "", "min", "median", "max", rounds);
  for (const std::string& name : order) {
    const Spread& s = f[name];
    std::printf("%-56s %10.3f %10.3f %10.3f%s\n", name.c_str(), s.Min(), s.Median(), s.Max(),
                name == "show A / cmatrix -u 2, together" ? "   target at most 0.5" : "");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--xterm") == 0) {
    return InXterm(DNASAVER_PATH, argv[2], argc > 3 ? std::atoi(argv[3]) : 3);
  }
  if (argc > 2 && std::strcmp(argv[1], "--side-by-side") == 0) {
    return SideBySide(DNASAVER_PATH, argv[2], argc > 3 ? std::atoi(argv[3]) : 3);
  }
  if (argc > 1 && std::strcmp(argv[1], "--floor-child") == 0) return FloorChild();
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
