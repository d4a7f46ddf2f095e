// The pace of show A after a start under load, read off the screen. The program,
// its tmux server and, for the loaded start, two busy loops in the show's own
// session all run on the same two cores; the loops stop one second into the show.
// Ten seconds into the show the pane is captured again and again, each capture's
// stream is found in the generator's sequence, and the draws between captures one
// frame apart give the pace the screen shows, in rounds a second. Each round of
// runs also times pace_figures' plain loop on those cores just before and after.
//
//   pace_under_load [runs, 3 by default] [cores, 0,1 by default]
//
// DNASAVER names another build of the program to measure.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/random.h"
#include "show/letter_stream.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

// The letters of the stream as it was written: the pane in reading order.
std::string StreamLetters(const std::string& pane) {
  std::string letters;
  for (const char c : pane) {
    if (c == 'A' || c == 'C' || c == 'G' || c == 'T') letters += c;
  }
  return letters;
}

// Where in the generator's sequence of 2^24 states a screen's last rounds begin:
// the state from which the draws give the letters of each of the last `kRounds`
// rounds, a pick of 0 keeping the round before's letter. Counted in draws from the
// generator's first state, after the last round; nullopt if no state gives them.
constexpr int kRounds = 20;
constexpr std::int64_t kPeriod = 1 << 24;

std::optional<std::int64_t> StreamPosition(const std::string& letters) {
  const std::size_t needed = 4 * (kRounds + 1);
  if (letters.size() < needed || letters.size() % 4 != 0) return std::nullopt;
  const std::string tail = letters.substr(letters.size() - needed);
  dnasaver::Random sequence;
  for (std::int64_t position = 0; position < kPeriod; ++position, sequence.Next()) {
    dnasaver::Random draws = sequence;
    bool match = true;
    for (int round = 1; round <= kRounds && match; ++round) {
      for (int slot = 0; slot < 4 && match; ++slot) {
        const auto pick = static_cast<std::size_t>(draws.Below(5));
        const char shown = tail[static_cast<std::size_t>(4 * round + slot)];
        const char before = tail[static_cast<std::size_t>(4 * (round - 1) + slot)];
        match = pick == 0 ? shown == before : shown == dnasaver::BaseLetters[pick];
      }
    }
    if (match) return (position + 4 * kRounds) % kPeriod;
  }
  return std::nullopt;
}

struct Capture {
  Clock::time_point begun, ended;
  std::string pane;
};

struct ShowRun {
  double rounds_per_second = 0;  // 0 when the screen gave no figure
  int pairs = 0;                 // captures a frame apart that gave it
};

// Show A in tmux at 80x25 on `cores`, with two busy loops in its session for the
// first second of the show if `loaded`; the pace its screen shows ten seconds in.
ShowRun RunShow(const std::string& cores, bool loaded, int number) {
  const std::string socket = "dnasaver-pace-" + std::to_string(getpid()) + "-" +
                             std::to_string(number) + (loaded ? "-loaded" : "-idle");
  const std::string loops_file =
      (std::filesystem::temp_directory_path() / (socket + ".loops")).string();
  std::remove(loops_file.c_str());
  const char* program = std::getenv("DNASAVER");
  std::string command =
      std::string("exec ") + (program != nullptr ? program : DNASAVER_PATH) + " --show A";
  if (loaded) {
    command = "for i in 1 2; do sh -c 'while :; do :; done' & echo \\$! >> " + loops_file +
              "; done; " + command;
  }
  const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
  std::system(
      ("taskset -c " + cores + " " + tmux + "new-session -d -x 80 -y 25 \"" + command + "\"")
          .c_str());
  auto pane = [&] { return Output(tmux + "capture-pane -p 2>/dev/null"); };

  // The show has begun once a whole row is stream and the intro's title is gone.
  const Clock::time_point launched = Clock::now();
  Clock::time_point begun;
  for (;;) {
    const std::string screen = pane();
    bool full_row = false;
    std::size_t line_start = 0;
    while (line_start < screen.size()) {
      std::size_t end = screen.find('\n', line_start);
      if (end == std::string::npos) end = screen.size();
      const std::string line = screen.substr(line_start, end - line_start);
      if (line.size() == 80 && StreamLetters(line).size() == 80) full_row = true;
      line_start = end + 1;
    }
    if (full_row && screen.find("HELIX") == std::string::npos) {
      begun = Clock::now();
      break;
    }
    if (Seconds(launched, Clock::now()) > 60) {
      std::fprintf(stderr, "pace_under_load: show A did not begin\n");
      std::system((tmux + "kill-server 2>/dev/null").c_str());
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (loaded) {
    std::this_thread::sleep_until(begun + std::chrono::seconds(1));
    std::ifstream loops(loops_file);
    int killed = 0;
    for (pid_t pid = 0; loops >> pid;) killed += kill(pid, SIGKILL) == 0;
    std::remove(loops_file.c_str());
    if (killed != 2) std::fprintf(stderr, "pace_under_load: ended %d busy loops of 2\n", killed);
  }
  std::this_thread::sleep_until(begun + std::chrono::seconds(10));
  std::vector<Capture> captures;
  for (int i = 0; i < 60; ++i) {
    Capture capture;
    capture.begun = Clock::now();
    capture.pane = pane();
    capture.ended = Clock::now();
    captures.push_back(std::move(capture));
  }
  std::system((tmux + "kill-server 2>/dev/null").c_str());

  // Two captures whose span is under a frame hold the same frame or two frames
  // one after the other.
  std::vector<std::optional<std::int64_t>> positions;
  for (const Capture& capture : captures)
    positions.push_back(StreamPosition(StreamLetters(capture.pane)));
  std::vector<std::int64_t> one_frame;
  for (std::size_t i = 1; i < captures.size(); ++i) {
    if (!positions[i - 1] || !positions[i]) continue;
    if (Seconds(captures[i - 1].begun, captures[i].ended) >= 1.0 / 60) continue;
    const std::int64_t draws = (*positions[i] - *positions[i - 1] + kPeriod) % kPeriod;
    if (draws > 0) one_frame.push_back(draws);
  }
  ShowRun run;
  run.pairs = static_cast<int>(one_frame.size());
  if (one_frame.empty()) return run;
  std::sort(one_frame.begin(), one_frame.end());
  run.rounds_per_second = static_cast<double>(one_frame[one_frame.size() / 2]) / 4.0 * 60.0;
  return run;
}

// pace_figures' plain loop on `cores`: the mean of the two it times, before and
// after its own paced run.
double PlainLoop(const std::string& cores) {
  const std::string out = Output("taskset -c " + cores + " " PACE_FIGURES_PATH " 1");
  double sum = 0;
  int count = 0;
  for (const char* label : {"plain loop before:", "plain loop after:"}) {
    const std::size_t at = out.find(label);
    if (at == std::string::npos) continue;
    sum += std::atof(out.c_str() + at + std::string(label).size());
    ++count;
  }
  return count == 0 ? 0 : sum / count * 1e6;
}

struct Spread {
  double min, median, max;
};

Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string cores = argc > 2 ? argv[2] : "0,1";
  std::vector<double> idle, loaded, plain, to_idle, to_plain, idle_to_plain;
  for (int run = 1; run <= runs; ++run) {
    const double before = PlainLoop(cores);
    const ShowRun without = RunShow(cores, false, run);
    const ShowRun with = RunShow(cores, true, run);
    const double after = PlainLoop(cores);
    const double loop = (before + after) / 2;
    std::printf(
        "run %d: plain loop %.2f M rounds/s before, %.2f after; show A 10 s in: %.2f M rounds/s "
        "after an idle start (%d frame pairs), %.2f after a loaded start (%d)\n",
        run, before / 1e6, after / 1e6, without.rounds_per_second / 1e6, without.pairs,
        with.rounds_per_second / 1e6, with.pairs);
    std::fflush(stdout);
    if (without.rounds_per_second <= 0 || with.rounds_per_second <= 0 || loop <= 0) continue;
    idle.push_back(without.rounds_per_second);
    loaded.push_back(with.rounds_per_second);
    plain.push_back(loop);
    to_idle.push_back(with.rounds_per_second / without.rounds_per_second);
    to_plain.push_back(with.rounds_per_second / loop);
    idle_to_plain.push_back(without.rounds_per_second / loop);
  }
  if (plain.empty()) {
    std::printf("no run gave a figure\n");
    return 1;
  }
  auto print = [](const char* what, const std::vector<double>& v, double scale, const char* unit) {
    const Spread s = SpreadOf(v);
    std::printf("%-34s min %7.3f  median %7.3f  max %7.3f %s\n", what, s.min / scale,
                s.median / scale, s.max / scale, unit);
  };
  std::printf("on cores %s, %zu runs:\n", cores.c_str(), plain.size());
  print("plain loop (pace_figures)", plain, 1e6, "M rounds/s");
  print("show A after an idle start", idle, 1e6, "M rounds/s");
  print("show A after a loaded start", loaded, 1e6, "M rounds/s");
  print("idle start / plain (0.95-1.05)", idle_to_plain, 1, "");
  print("loaded / idle start (>= 0.9)", to_idle, 1, "");
  print("loaded start / plain (0.9-1.1)", to_plain, 1, "");
  return 0;
}
