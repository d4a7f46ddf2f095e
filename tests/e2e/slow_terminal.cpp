// dnasaver on a terminal that takes its output slowly: a pseudo-terminal read at
// 2 kB a second, as a slow link would. The program must not queue frames for it:
// Escape in shows A and D ends the program within 100 ms and the time one frame
// takes to go out, and the terminal is left showing a whole frame of the picture;
// Ctrl+Z lets the terminal take the frame under way whole first. On one whose reader
// has stopped reading, a frame it has no room for is offered again every few
// milliseconds, Escape adds no new frame to the one under way, and Escape and Ctrl+Z
// end or stop the program within the watchdog's limit all the same.
// Usage: slow_terminal PATH_TO_DNASAVER PATH_TO_WRITE_LOG_LIBRARY
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kBytesPerSecond = 2000;
// The most a frame of these shows holds: every cell of rows 1 to 24 with its cursor
// moves, and the colour changes of a screen of names.
constexpr double kLargestFrame = 2600;
// A full pseudo-terminal takes more only once its reader has emptied one of the
// blocks its buffer is made of (about 2 kB): even the last few bytes of a frame wait
// for that.
constexpr double kPtyBlock = 2048;
// How soon the program offers again a frame the terminal had no room for
// (kRetryNs), and the most it waits for a terminal that takes nothing while it ends
// or stops (kWatchdogNs).
constexpr double kRetry = 0.005;
constexpr double kWatchdog = 0.8;
// The most the program sends on ending beyond the rest of the frame under way: the
// colours reset, the cursor shown and moved below the picture.
constexpr long kFinishBytes = 64;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Follows the terminal's parser through escape sequences and UTF-8, counting the
// sequences cut short: an escape that comes while another sequence is still open.
struct SequenceCheck {
  enum class State { kGround, kEscape, kControl, kCharset } state = State::kGround;
  int utf8_left = 0;
  int cut = 0;

  void Feed(unsigned char byte) {
    if (byte == 0x1B) {
      if (state != State::kGround || utf8_left > 0) ++cut;
      state = State::kEscape;
      utf8_left = 0;
      return;
    }
    switch (state) {
      case State::kEscape:
        state = byte == '[' ? State::kControl
                : (byte == '(' || byte == ')') ? State::kCharset
                                               : State::kGround;
        return;
      case State::kControl:
        if (byte >= 0x40 && byte <= 0x7E) state = State::kGround;
        return;
      case State::kCharset: state = State::kGround; return;
      case State::kGround: break;
    }
    if (utf8_left > 0) {
      if ((byte & 0xC0) == 0x80) {
        --utf8_left;
        return;
      }
      ++cut;
      utf8_left = 0;
    }
    if (byte >= 0xC0 && byte < 0xF8) utf8_left = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
  }
};

struct Slow {
  pid_t pid = -1;
  int master = -1;
  double begun = 0;
  double taken = 0;
  std::string seen;  // what was read, the last 64 kB of it
  SequenceCheck sequences;  // of all that was read
  int status = -1;

  // Reads at the rate, never ahead of it, for `seconds` or until `text` was read.
  // Once the child has ended, what it left in the terminal is read at once.
  bool Read(double seconds, const char* text = nullptr) {
    const double end = Now() + seconds;
    while (Now() < end) {
      if (text != nullptr && seen.find(text) != std::string::npos) return true;
      if (Ended() && (text == nullptr || !Take(65536))) return text == nullptr;
      const double allowed = (Now() - begun) * kBytesPerSecond - taken;
      if (allowed >= 1) Take(static_cast<std::size_t>(allowed));
      usleep(2000);
    }
    return text == nullptr;
  }
  // Reads up to `most` bytes that are there now; whether any were.
  bool Take(std::size_t most) {
    char buffer[4096];
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    const ssize_t n = read(master, buffer, std::min(sizeof buffer, most));
    if (n <= 0) return false;
    taken += static_cast<double>(n);
    seen.append(buffer, static_cast<std::size_t>(n));
    for (ssize_t i = 0; i < n; ++i) sequences.Feed(static_cast<unsigned char>(buffer[i]));
    if (seen.size() > 65536) seen.erase(0, seen.size() - 32768);
    return true;
  }
  bool Ended() {
    if (status >= 0) return true;
    int s = 0;
    if (waitpid(pid, &s, WNOHANG) != pid) return false;
    status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    return true;
  }
  // Reads all there is, at once, for `seconds` or until `text` was read.
  bool ReadFast(double seconds, const char* text = nullptr) {
    const double end = Now() + seconds;
    while (Now() < end) {
      while (Take(65536)) {
      }
      if (text != nullptr && seen.find(text) != std::string::npos) return true;
      if (Ended()) return text == nullptr;
      usleep(2000);
    }
    return text == nullptr;
  }
  void Type(const char* keys) const { [[maybe_unused]] const auto n = write(master, keys, std::strlen(keys)); }
};

int failures = 0;
void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// Starts `argv` on a slow 80x25 terminal of its own; with `write_log` given, the
// write_log library records its writes to the terminal there.
void Start(Slow& slow, const char* const* argv, const char* library = nullptr,
           const std::string& write_log = "") {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  slow.pid = forkpty(&slow.master, nullptr, nullptr, &size);
  if (slow.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XSCREENSAVER_WINDOW");
    unsetenv("COLORTERM");
    if (library != nullptr) {
      setenv("LD_PRELOAD", library, 1);
      setenv("WRITE_LOG", write_log.c_str(), 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);  // a sanitized build
    }
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  slow.begun = Now();
}

void RunShow(const char* path, char show) {
  Slow slow;
  const char* const argv[] = {path, nullptr};
  Start(slow, argv);
  const std::string name(1, static_cast<char>(show - 'a' + 'A'));
  if (!slow.Read(20, "HELIXOMARVENTIS")) {
    Check(false, "show " + name + ": the intro never came");
    kill(slow.pid, SIGKILL);
    waitpid(slow.pid, nullptr, 0);
    return;
  }
  slow.Type(" ");
  const bool menu = slow.Read(20, "Quentarbloom");
  Check(menu, "show " + name + ": the menu comes through the slow terminal");
  const char key[2] = {show, '\0'};
  slow.Type(key);
  // The opening, then the show's loop for a few seconds: the terminal is full.
  slow.Read(show == 'a' ? 13 : 5);
  const double start = Now();
  slow.Type("\x1b");
  slow.Read(30);
  const double took = Now() - start;
  const double limit = 0.1 + (kLargestFrame + kPtyBlock) / kBytesPerSecond;
  char line[200];
  std::snprintf(line, sizeof line,
                "show %s: Escape ended it in %.0f ms (at most %.0f: 100 ms, a frame's drain and the terminal's block)",
                name.c_str(), took * 1000, limit * 1000);
  Check(slow.Ended() && took <= limit, line);
  Check(slow.status == 0, "show " + name + ": status " + std::to_string(slow.status));
  close(slow.master);
}

// Ctrl+Z in show D (its frames are mostly sequences), from a shell with job control,
// then `fg` and Escape: the frame
// the terminal was taking goes out whole before the program gives the terminal to the
// shell, so that nothing the program or the shell sends after it lands inside one of
// its sequences.
void StopAndContinue(const char* path) {
  Slow slow;
  const char* const argv[] = {"/bin/bash", "-c",
                              "set -m; \"$0\"; echo \"job stopped: $?\"; fg >/dev/null; echo \"job ended: $?\"",
                              path, nullptr};
  Start(slow, argv);
  const bool started = slow.Read(20, "HELIXOMARVENTIS");
  slow.Type(" ");
  const bool menu = started && slow.Read(20, "Quentarbloom");
  slow.Type("d");
  slow.Read(6);
  slow.Type("\x1a");
  const bool stopped = menu && slow.Read(40, "job stopped: 148");
  Check(stopped, "Ctrl+Z on a slow terminal: the program stopped and the shell went on");
  char line[160];
  std::snprintf(line, sizeof line, "Ctrl+Z on a slow terminal: no sequence cut short (%d were)",
                slow.sequences.cut);
  Check(stopped && slow.sequences.cut == 0, line);
  slow.Read(8);  // continued: the whole picture again, through the slow terminal
  slow.Type("\x1b");
  const bool ended = stopped && slow.Read(40, "job ended: 0");
  Check(ended, "after fg, Escape ends it with status 0");
  if (!ended) std::printf("--- the terminal's last bytes:\n%s\n", slow.seen.substr(slow.seen.size() > 600 ? slow.seen.size() - 600 : 0).c_str());
  Check(slow.sequences.cut == 0, "after fg: no sequence cut short");
  kill(slow.pid, SIGKILL);
  waitpid(slow.pid, nullptr, 0);
  close(slow.master);
}

// One write to the terminal, as the write_log library noted it.
struct Write {
  double at = 0;
  long asked = 0;
  long taken = 0;  // -1: the terminal had no room
};

std::vector<Write> ReadWrites(const std::string& path) {
  std::vector<Write> writes;
  std::ifstream in(path);
  long long at = 0;
  Write w;
  while (in >> at >> w.asked >> w.taken) {
    w.at = static_cast<double>(at) / 1e9;
    writes.push_back(w);
  }
  return writes;
}

// The state of `pid` as /proc has it: R, S, T...
char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= text.size() ? '?' : text[name_end + 2];
}

// The first child of `pid`, or -1.
pid_t ChildOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  long child = -1;
  return in >> child ? static_cast<pid_t>(child) : -1;
}

// Show A's stream fills a terminal whose reader then stops reading (its keys still go
// in); Escape, or Ctrl+Z from a shell with job control, must still end or stop the
// program within the watchdog's limit, with the terminal as it is. The writes the
// program made on the way, as the write_log library noted them, show the frame that
// had no room offered again every few milliseconds, and no new frame after Escape.
void StoppedReader(const char* path, const char* library, bool ctrl_z) {
  const std::string what = ctrl_z ? "Ctrl+Z" : "Escape";
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("dnasaver-writes-" + std::to_string(getpid()) + ".log")).string();
  std::filesystem::remove(log);
  Slow slow;
  const char* const alone[] = {path, nullptr};
  const char* const in_shell[] = {"/bin/bash", "-c", "set -m; \"$0\"; echo \"job stopped: $?\"", path,
                                  nullptr};
  Start(slow, ctrl_z ? in_shell : alone, ctrl_z ? nullptr : library, log);
  const bool started = slow.ReadFast(20, "HELIXOMARVENTIS");
  slow.Type(" ");
  const bool menu = started && slow.ReadFast(20, "Quentarbloom");
  slow.Type("a");
  slow.ReadFast(10);  // the opening, then the stream
  const pid_t program = ctrl_z ? ChildOf(slow.pid) : slow.pid;
  // Not read from here on: the terminal fills, and a frame waits for room.
  usleep(1'500'000);
  const double start = Now();
  slow.Type(ctrl_z ? "\x1a" : "\x1b");
  bool done = false;
  while (!done && Now() - start < 6) {
    done = ctrl_z ? StateOf(program) == 'T' : slow.Ended();
    if (!done) usleep(2000);
  }
  const double took = Now() - start;
  const double limit = kWatchdog + 0.4;
  char line[200];
  std::snprintf(line, sizeof line,
                "%s on a terminal that stopped reading: %s after %.0f ms (at most %.0f: the watchdog's "
                "limit and 400 ms)",
                what.c_str(), done ? (ctrl_z ? "stopped" : "ended") : "still running", took * 1000,
                limit * 1000);
  Check(menu && done && took <= limit, line);
  if (!done) kill(program, SIGKILL);
  if (ctrl_z) {
    kill(program, SIGKILL);
    kill(slow.pid, SIGKILL);
  } else {
    Check(slow.status == 0, what + " on a terminal that stopped reading: status " + std::to_string(slow.status));
    const std::vector<Write> writes = ReadWrites(log);
    // The frame under way when Escape came: what of it was still to go.
    long pending = 0;
    std::vector<double> retries;  // the offers the terminal had no room for, in the last second before
    for (const Write& w : writes) {
      if (w.at >= start) break;
      pending = w.taken < w.asked ? w.asked - std::max(w.taken, 0L) : 0;
      if (w.taken < 0 && w.at >= start - 1) retries.push_back(w.at);
    }
    long largest_after = 0;
    for (const Write& w : writes)
      if (w.at >= start) largest_after = std::max(largest_after, w.asked);
    std::snprintf(line, sizeof line,
                  "Escape on a terminal that stopped reading: at most %ld bytes asked to go after it, "
                  "with %ld of a frame under way (no new frame: at most %ld more)",
                  largest_after, pending, kFinishBytes);
    Check(!writes.empty() && pending > 0 && largest_after <= pending + kFinishBytes, line);
    // Between the offers the show's own frames make (a frame's time apart), the
    // program's waits end early to offer it again.
    std::vector<double> gaps;
    for (std::size_t i = 1; i < retries.size(); ++i) gaps.push_back(retries[i] - retries[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const double most = gaps.empty() ? 1 : gaps[gaps.size() * 9 / 10];
    std::snprintf(line, sizeof line,
                  "a frame with no room is offered again within %.1f ms 9 times in 10 (%zu offers in "
                  "the last second; at most %.0f ms)",
                  most * 1000, retries.size(), 2 * kRetry * 1000);
    Check(most <= 2 * kRetry, line);
  }
  waitpid(slow.pid, nullptr, 0);
  close(slow.master);
  std::filesystem::remove(log);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: slow_terminal PATH_TO_DNASAVER PATH_TO_WRITE_LOG_LIBRARY\n");
    return 2;
  }
  StoppedReader(argv[1], argv[2], false);
  StoppedReader(argv[1], argv[2], true);
  RunShow(argv[1], 'a');
  RunShow(argv[1], 'd');
  StopAndContinue(argv[1]);
  std::printf("%d failure(s)\n", failures);
  return failures == 0 ? 0 : 1;
}
