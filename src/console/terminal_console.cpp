#include "console/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/palette.h"
#include "console/speaker.h"
#include "console/timing.h"

// curses and term.h define macros with common names; they come last and stay in this file.
#include <curses.h>
#include <term.h>

namespace dnasaver {

namespace {

// ---------------------------------------------------------------- signals
// The handlers only note what happened and wake the wait through a pipe. The first
// ending signal decides how the program ends; later ones are ignored.

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_wake_pipe[2] = {-1, -1};

// Armed by the first ending signal: should the program not have ended this long
// after it (the terminal takes no output, and a write inside curses waits for ever),
// the watchdog gives the terminal back from the signal handler and ends it there.
constexpr long kWatchdogNs = 800'000'000;
// How long that last restore may wait for the terminal to take the reset sequence.
constexpr std::int64_t kRestoreWaitNs = 200'000'000;
timer_t g_watchdog{};
bool g_have_watchdog = false;

void Wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(g_wake_pipe[1], &byte, 1);
  errno = saved;
}

void OnEndSignal(int signal) {
  if (g_signal == 0) {
    g_signal = signal;
    if (g_have_watchdog) {
      itimerspec once{};
      once.it_value.tv_nsec = kWatchdogNs;
      timer_settime(g_watchdog, 0, &once, nullptr);
    }
  }
  Wake();
}

void OnResize(int signal) {
  if (signal == SIGCONT) g_continued = 1;
  g_resized = 1;
  Wake();
}

// Draw on the normal screen, not the alternate one, so that the last picture is still
// there when the program has ended. curses switches to the alternate screen as it
// starts (and again after a suspend); once that is on its way, switch straight back.
void LeaveAlternateScreen() {
  doupdate();
  std::fflush(stdout);
  if (exit_ca_mode != nullptr) {
    putp(exit_ca_mode);
    // Leaving the alternate screen puts the cursor back where the shell had it;
    // curses believes it is at home, so make that true.
    if (clear_screen != nullptr) putp(clear_screen);
    std::fflush(stdout);
  }
  clearok(curscr, TRUE);
}

// Signals whose default action ends the process. Those that ask the program to end
// from outside (a key, kill, a limit) set the flag, and the program ends in good
// order: a write that hits the file-size limit or a closed pipe then fails with an
// error instead of killing. Those that report a fault of the program itself (a
// crash, abort, a trap or a refused system call) give the terminal back in the
// handler, since the program cannot go on.
constexpr int kEndSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                               SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                               SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Every signal the program handles while it has the terminal: the ones above and the
// real-time signals, which are only ever sent from outside.
std::vector<int> EndSignals() {
  std::vector<int> signals(std::begin(kEndSignals), std::end(kEndSignals));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

// What a crash needs to give the terminal back, made ready while nothing is wrong.
termios g_shell_termios{};
char g_reset_sequence[128] = {};
std::size_t g_reset_length = 0;
int g_terminal_out = -1;                    // the terminal, opened again without blocking, or -1
int g_crash_stderr = -1;                    // the real stderr
int g_crash_stderr_out = -1;                // where the handlers replay to it: never blocks, or -1
int g_crash_buffer = -1;                    // what was held back from it
volatile std::sig_atomic_t g_replayed = 0;  // how much of it has reached the real stderr

void Append(const char* capability) {
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return;
  const std::size_t length = std::strlen(capability);
  if (g_reset_length + length >= sizeof g_reset_sequence) return;
  std::memcpy(g_reset_sequence + g_reset_length, capability, length);
  g_reset_length += length;
}

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A descriptor for writing to `fd` from a signal handler without waiting for ever:
// a file description of its own, opened without blocking, for a terminal or a pipe
// (O_NONBLOCK on `fd` itself would be shared with the shell); `fd` itself for a
// file; -1 when there is no safe way.
int OpenForBoundedWrites(int fd) {
  struct stat about {};
  if (fd < 0 || fstat(fd, &about) != 0) return -1;
  if (S_ISREG(about.st_mode) || S_ISBLK(about.st_mode)) return fd;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  if (S_ISCHR(about.st_mode) && isatty(fd) && ttyname_r(fd, path, sizeof path) != 0) return -1;
  if (!S_ISCHR(about.st_mode) && !S_ISFIFO(about.st_mode)) return -1;
  return open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Writes all of it unless the deadline passes first. Async-signal-safe.
void WriteBounded(int fd, const char* data, std::size_t length, std::int64_t deadline_ns) {
  while (fd >= 0 && length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno != EINTR && errno != EAGAIN) return;
    const std::int64_t left = deadline_ns - MonotonicNs();
    if (left <= 0) return;
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(left / 1'000'000) + 1);
  }
}

// Writes all of it, however many calls it takes.
void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd room{fd, POLLOUT, 0};
      poll(&room, 1, -1);
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

// Gives the terminal back from a signal handler: the modes at once, the reset
// sequence and what stderr held with a bounded wait. Async-signal-safe.
void RestoreFromHandler() {
  tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_termios);
  const std::int64_t deadline = MonotonicNs() + kRestoreWaitNs;
  WriteBounded(g_terminal_out, g_reset_sequence, g_reset_length, deadline);
  if (g_crash_stderr >= 0) {
    char buffer[1024];
    ssize_t count = 0;
    off_t at = g_replayed;
    while ((count = pread(g_crash_buffer, buffer, sizeof buffer, at)) > 0) {
      WriteBounded(g_crash_stderr_out, buffer, static_cast<std::size_t>(count), deadline);
      at += count;
    }
    dup2(g_crash_stderr, STDERR_FILENO);
  }
}

// Ends the process by `signal` itself, dumping core if that is its default; no other
// signal can get in first. Async-signal-safe.
[[noreturn]] void DieBy(int signal) {
  sigset_t others;
  sigfillset(&others);
  sigdelset(&others, signal);
  sigprocmask(SIG_SETMASK, &others, nullptr);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal, &by_default, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// A crash still leaves a usable terminal and its message: only async-signal-safe calls.
void OnCrash(int signal) {
  RestoreFromHandler();
  DieBy(signal);
}

void OnEndSignalInfo(int signal, siginfo_t* info, void*) {
  if (signal == SIGALRM && info != nullptr && info->si_code == SI_TIMER) {
    // The watchdog: the program did not end in time after the first ending signal.
    if (g_signal != 0) {
      RestoreFromHandler();
      DieBy(g_signal);
    }
    return;
  }
  OnEndSignal(signal);
}

// ---------------------------------------------------------------- time

constexpr double kTickNs = kTickSeconds * 1e9;
constexpr std::int64_t kForever = INT64_MAX;

double SecondsSinceLocalMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

// ---------------------------------------------------------------- colours

// Whether the terminfo entry offers 24-bit colour; the RGB capability comes as a
// flag, a number or a string, depending on who wrote the entry.
bool HasRgbCapability() {
  char name[] = "RGB";
  if (tigetflag(name) > 0) return true;
  if (tigetnum(name) > 0) return true;
  const char* text = tigetstr(name);
  return text != nullptr && text != reinterpret_cast<char*>(-1);
}

struct Layout {
  bool fits = false;
  int top = 0;
  int left = 0;
  int rows = 0;  // 24 or 25: row 25 is never written by the show
};

// The size curses is given is at most this: only the picture and a margin around it
// matter, and curses keeps several copies of every cell of its screen. A terminal
// beyond it has the picture centred within this much of it.
constexpr int kLargestRows = 1000;
constexpr int kLargestColumns = 1000;
// Terminal type names are short; one longer than this is not a terminal's name.
constexpr std::size_t kLongestTerm = 128;

// The terminal's size as curses is to see it; false when the terminal does not say.
bool CappedSize(int& height, int& width) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  height = std::min<int>(size.ws_row, kLargestRows);
  width = std::min<int>(size.ws_col, kLargestColumns);
  return true;
}

// Starts curses at the capped size: it sizes its screens from LINES and COLUMNS,
// when they are set, instead of the terminal's own size.
SCREEN* NewCappedTerm() {
  int height = 0;
  int width = 0;
  if (!CappedSize(height, width)) return newterm(nullptr, stdout, stdin);
  const char* names[2] = {"LINES", "COLUMNS"};
  const int values[2] = {height, width};
  std::string saved[2];
  bool had[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (const char* value = std::getenv(names[i])) {
      had[i] = true;
      saved[i] = value;
    }
    setenv(names[i], std::to_string(values[i]).c_str(), 1);
  }
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  for (int i = 0; i < 2; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
  return screen;
}

Layout LayoutFor(int height, int width) {
  Layout layout;
  if (width < kColumns || height < kScrollRows) return layout;
  layout.fits = true;
  layout.rows = height >= kRows ? kRows : kScrollRows;
  layout.top = (height - layout.rows) / 2;
  layout.left = (width - kColumns) / 2;
  return layout;
}

}  // namespace

struct TerminalConsole::Impl {
  SCREEN* curses = nullptr;
  termios saved_termios{};
  struct sigaction saved_actions[NSIG] {};  // by signal number
  bool curses_failed = false;               // a resize failed: curses' picture cannot be trusted
  int saved_stderr = -1;
  int stderr_buffer = -1;
  bool closed = false;

  bool utf8 = false;
  ColourDepth depth = ColourDepth::kNone;
  short pairs[16][16] = {};  // curses pair per PC foreground and background; 0 for none yet
  short next_pair = 1;

  std::int64_t start_ns = 0;
  FrameClock frames;
  std::array<std::array<Cell, kColumns>, kRows> drawn{};
  std::uint64_t drawn_version = 0;
  bool layout_changed = true;

  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> decoded;
  std::int64_t sleep_called_ns = kForever;  // a key pressed after it ends the sleep
  bool woken_by_key = false;

  Timing timing{kTickNs};
  bool open_speaker = false;
  std::unique_ptr<Speaker> speaker;
};

std::int64_t TerminalConsole::NowNs() { return MonotonicNs(); }

unsigned OpenStandardStreams() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << fd;
    // The lowest free descriptor: this one.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return closed;
}

[[noreturn]] void TerminalConsole::EndBySignal(int signal) { DieBy(signal); }

TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnusable("standard input and output must be a terminal");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') throw TerminalUnusable("TERM is not set");
  if (std::strlen(term) > kLongestTerm) {
    throw TerminalUnusable("TERM is too long to name a terminal type (" +
                           std::to_string(std::strlen(term)) + " characters, at most " +
                           std::to_string(kLongestTerm) + ")");
  }
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    throw TerminalUnusable(error == 1
                               ? std::string("terminal type '") + term + "' is a hardcopy terminal"
                           : error == 0 ? std::string("terminal type '") + term + "' is not known"
                                        : std::string("no terminal database was found"));
  }
  const char* cup = tigetstr("cup");
  const bool can_address = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!can_address) {
    throw TerminalUnusable(std::string("terminal type '") + term + "' cannot move the cursor");
  }
  tcgetattr(STDIN_FILENO, &m.saved_termios);
  g_shell_termios = m.saved_termios;
  g_terminal_out = OpenForBoundedWrites(STDOUT_FILENO);

  if (pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) throw TerminalUnusable("cannot make a pipe");
  sigevent watchdog{};
  watchdog.sigev_notify = SIGEV_THREAD_ID;  // the main thread: its write is the one to cut
  watchdog.sigev_signo = SIGALRM;
  watchdog._sigev_un._tid = gettid();
  g_have_watchdog = timer_create(CLOCK_MONOTONIC, &watchdog, &g_watchdog) == 0;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_sigaction = OnEndSignalInfo;
  action.sa_flags = SA_SIGINFO;
  for (const int signal : EndSignals()) sigaction(signal, &action, &m.saved_actions[signal]);
  action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &m.saved_actions[SIGWINCH]);
  sigaction(SIGCONT, &action, &m.saved_actions[SIGCONT]);

  // While the picture is up, whatever a library prints waits here instead of garbling it.
  m.stderr_buffer = memfd_create("dnasaver-stderr", MFD_CLOEXEC);
  if (m.stderr_buffer >= 0) {
    m.saved_stderr = dup(STDERR_FILENO);
    g_crash_stderr_out = OpenForBoundedWrites(m.saved_stderr);
    dup2(m.stderr_buffer, STDERR_FILENO);
  }

  m.curses = NewCappedTerm();
  if (m.curses != nullptr) {
    Append(exit_attribute_mode);
    Append(cursor_normal);
    Append("\r\n");
    g_crash_stderr = m.saved_stderr;
    g_crash_buffer = m.stderr_buffer;
    struct sigaction crash {};
    sigemptyset(&crash.sa_mask);
    crash.sa_handler = OnCrash;
    crash.sa_flags = SA_RESETHAND;
    for (const int signal : kCrashSignals) sigaction(signal, &crash, &m.saved_actions[signal]);
  }
  if (m.curses == nullptr) {
    Close(Ending::kSilent);
    throw TerminalUnusable(std::string("cannot start the terminal '") + term + "'");
  }
  LeaveAlternateScreen();

  cbreak();
  noecho();
  nonl();
  // Ctrl+S and Ctrl+Q are keys here, not flow control that would freeze the picture.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);  // input never holds back a frame
  curs_set(0);
  if (has_colors()) start_color();
  m.depth = ColourDepthFor(has_colors(), COLORS, HasRgbCapability());
  m.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  m.start_ns = NowNs();
  SetStartTickOfDay(TickOfDayAt(SecondsSinceLocalMidnight()));
  plain_work_ = false;  // the flat-out shows keep the machine's pace, measured as they start
}

TerminalConsole::~TerminalConsole() { Close(Ending::kKeepPicture); }

// ---------------------------------------------------------------- drawing

// Pairs are made as the show first uses them: a few dozen at most.
static short PairFor(TerminalConsole::Impl& m, int foreground, int background) {
  if (m.depth == ColourDepth::kNone) return 0;
  short& pair = m.pairs[foreground][background];
  if (pair == 0 && m.next_pair < COLOR_PAIRS) {
    init_extended_pair(m.next_pair, TerminalColourFor(m.depth, foreground).number,
                       TerminalColourFor(m.depth, background).number);
    pair = m.next_pair++;
  }
  return pair;
}

// How a cell is drawn: its glyph, attributes and pair. A cell in its own background
// colour shows nothing, blinking or not: it is drawn as a plain space, so that no
// terminal turns blink into a bright background.
struct Look {
  unsigned char character;
  attr_t attributes;
  short pair;
};

static Look LookOf(TerminalConsole::Impl& m, Cell cell) {
  if ((cell.foreground & 15) == cell.background) cell = Cell{' ', cell.background, cell.background};
  const int foreground = cell.foreground & 15;
  attr_t attributes = A_NORMAL;
  if (cell.foreground >= 16) attributes |= A_BLINK;
  if (m.depth == ColourDepth::kNone && foreground == 0) attributes |= A_INVIS;
  if (TerminalColourFor(m.depth, foreground).bold) attributes |= A_BOLD;
  return {cell.character, attributes, PairFor(m, foreground, cell.background)};
}

static chtype NarrowGlyph(unsigned char character) {
  switch (character) {
    case 0xC9: return ACS_ULCORNER;
    case 0xBB: return ACS_URCORNER;
    case 0xC8: return ACS_LLCORNER;
    case 0xBC: return ACS_LRCORNER;
    case 0xCD: return ACS_HLINE;
    case 0xBA: return ACS_VLINE;
    default: return character >= 0x80 ? '?' : character;
  }
}

// Draws `count` cells from `cells` at y, x in one call: a frame of a flat-out show
// changes nearly every cell, and cell by cell curses spends most of its time on
// per-character work that a run does once.
static void DrawRun(TerminalConsole::Impl& m, int y, int x, const Cell* cells, int count) {
  if (m.utf8) {
    cchar_t run[kColumns];
    for (int i = 0; i < count; ++i) {
      const Look look = LookOf(m, cells[i]);
      const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(look.character)), L'\0'};
      setcchar(&run[i], text, look.attributes, look.pair, nullptr);
    }
    mvadd_wchnstr(y, x, run, count);
    return;
  }
  chtype run[kColumns];
  for (int i = 0; i < count; ++i) {
    const Look look = LookOf(m, cells[i]);
    run[i] = NarrowGlyph(look.character) | look.attributes | static_cast<chtype>(COLOR_PAIR(look.pair));
  }
  mvaddchnstr(y, x, run, count);
}

namespace {

void DrawTooSmall() {
  char second[64];
  std::snprintf(second, sizeof second, "this one is %dx%d", COLS, LINES);
  const std::string_view message[] = {"dnasaver needs a terminal of 80x24,", second};
  for (int i = 0; i < 2; ++i) {
    const int y = LINES / 2 - 1 + i;
    if (y < 0 || y >= LINES) continue;
    const int length = static_cast<int>(message[i].size());
    const int x = length < COLS ? (COLS - length) / 2 : 0;
    mvaddnstr(y, x, message[i].data(), COLS - x);
  }
}

}  // namespace

// Shows the model: only the cells that changed since the last frame are touched,
// and nothing at all is sent when the picture is as it was.
static void Render(TerminalConsole::Impl& m, const Screen& screen) {
  if (!m.layout_changed && screen.Version() == m.drawn_version) return;
  m.drawn_version = screen.Version();
  const Layout layout = LayoutFor(LINES, COLS);
  const bool fresh = m.layout_changed;
  if (fresh) {
    // A new size: start from a blank terminal, and draw every cell again.
    m.layout_changed = false;
    bkgdset(' ' | static_cast<chtype>(COLOR_PAIR(PairFor(m, 7, 0))));
    erase();
    if (!layout.fits) DrawTooSmall();
  }
  if (layout.fits) {
    for (int row = 1; row <= layout.rows; ++row) {
      auto& drawn_row = m.drawn[static_cast<std::size_t>(row - 1)];
      // Runs of cells that changed since the last frame.
      for (int column = 1; column <= kColumns;) {
        if (!fresh && drawn_row[static_cast<std::size_t>(column - 1)] == screen.At(row, column)) {
          ++column;
          continue;
        }
        const int first = column;
        while (column <= kColumns &&
               (fresh || drawn_row[static_cast<std::size_t>(column - 1)] != screen.At(row, column))) {
          drawn_row[static_cast<std::size_t>(column - 1)] = screen.At(row, column);
          ++column;
        }
        DrawRun(m, layout.top + row - 1, layout.left + first - 1, &drawn_row[static_cast<std::size_t>(first - 1)],
                column - first);
      }
    }
  } else if (!fresh) {
    return;  // the picture changed, but only the size message is shown
  }
  wnoutrefresh(stdscr);
  doupdate();
}

// ---------------------------------------------------------------- input and waiting

namespace {

[[noreturn]] void ThrowLost() { throw TerminalLost{}; }

void CheckSignals() {
  if (g_signal != 0) throw Interrupted{g_signal};
}

void DrainWakePipe() {
  char bytes[64];
  while (read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

// Reads whatever the terminal has sent, without blocking, into the key queue.
static void PumpInput(TerminalConsole::Impl& m, KeyQueue& keys) {
  CheckSignals();
  DrainWakePipe();
  if (g_resized != 0) {
    g_resized = 0;
    if (g_continued != 0) {
      g_continued = 0;
      LeaveAlternateScreen();
    }
    int height = 0;
    int width = 0;
    if (CappedSize(height, width) && resize_term(height, width) != OK) {
      m.curses_failed = true;
      throw std::runtime_error("cannot resize the screen to " + std::to_string(width) + "x" +
                               std::to_string(height));
    }
    clearok(curscr, TRUE);
    m.layout_changed = true;
  }
  char buffer[4096];
  for (;;) {
    pollfd terminal{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&terminal, 1, 0);
    if (ready < 0) {
      if (errno == EINTR) continue;
      ThrowLost();
    }
    if (ready == 0) break;
    if ((terminal.revents & POLLIN) == 0) ThrowLost();  // hung up, or an error
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) ThrowLost();
    m.decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(count)),
                   TerminalConsole::NowNs(), m.decoded);
    if (static_cast<std::size_t>(count) < sizeof buffer) break;
  }
  m.decoder.Expire(TerminalConsole::NowNs(), m.decoded);
  for (const auto& key : m.decoded) {
    keys.Push(key.key);
    if (Timing::KeyEndsSleep(key.at_ns, m.sleep_called_ns)) m.woken_by_key = true;
  }
  m.decoded.clear();
}

namespace {
enum class WakeOn { kNothing, kNewKey, kAnyQueuedKey };
}

// Waits until `deadline_ns`, or a key, in the kernel: the picture is brought up to
// date first, and the only wake-ups are input, signals and the deadline.
static void WaitUntil(TerminalConsole::Impl& m, KeyQueue& keys, const Screen& screen,
                      std::int64_t deadline_ns, WakeOn wake) {
  PumpInput(m, keys);
  m.woken_by_key = false;
  m.sleep_called_ns = wake == WakeOn::kNewKey ? TerminalConsole::NowNs() : kForever;
  for (;;) {
    Render(m, screen);
    if (m.open_speaker) {
      m.open_speaker = false;
      m.speaker = OpenSpeaker(&TerminalConsole::NowNs);
    }
    if (wake == WakeOn::kNewKey && m.woken_by_key) break;
    if (wake == WakeOn::kAnyQueuedKey && !keys.empty()) break;
    const std::int64_t now = TerminalConsole::NowNs();
    if (now >= deadline_ns) break;
    std::int64_t until = deadline_ns;
    if (const auto expiry = m.decoder.Deadline()) until = std::min(until, *expiry);
    timespec timeout{};
    timespec* wait_for = nullptr;
    if (until != kForever) {
      const std::int64_t left = std::max<std::int64_t>(until - now, 0);
      timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
      wait_for = &timeout;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    if (ppoll(fds, 2, wait_for, nullptr) < 0 && errno != EINTR) ThrowLost();
    PumpInput(m, keys);
  }
  m.sleep_called_ns = kForever;
}

// Between waits, a frame shows the screen as it stands at the operation where it
// falls due, as a display scanning video memory would, mid-round or mid-chain.
void TerminalConsole::LookAtClock() {
  CheckSignals();
  // A paced show's frames and keys come when it has caught up (WaitForFrameOrKey):
  // a frame now could show rows that a jump has left behind.
  if (pacer_.Paced()) return;
  Impl& m = *impl_;
  const std::int64_t now = NowNs();
  // A lone Escape is settled as soon as its delay is up, not at the next frame.
  const auto escape_due = m.decoder.Deadline();
  if (escape_due && now >= *escape_due) PumpInput(m, keys_);
  if (!m.frames.Due(now)) return;
  PumpInput(m, keys_);
  Render(m, screen_);
}

std::int64_t TerminalConsole::PaceClockNs() { return NowNs(); }

bool TerminalConsole::WaitForFrameOrKey(std::int64_t until_ns) {
  WaitUntil(*impl_, keys_, screen_, until_ns, WakeOn::kAnyQueuedKey);
  return keys_.empty();
}

char TerminalConsole::DoReadKey() {
  WaitUntil(*impl_, keys_, screen_, kForever, WakeOn::kAnyQueuedKey);
  return static_cast<char>(keys_.Take()[0]);
}

std::int64_t TerminalConsole::CurrentTick() {
  return impl_->timing.TickAt(NowNs() - impl_->start_ns);
}

void TerminalConsole::WaitForTick(std::int64_t tick) {
  Impl& m = *impl_;
  WaitUntil(m, keys_, screen_, m.start_ns + m.timing.TickStart(tick), WakeOn::kNothing);
}

void TerminalConsole::DoSleepSeconds(int seconds) {
  Impl& m = *impl_;
  const std::int64_t end = m.start_ns + m.timing.SleepEnd(NowNs() - m.start_ns, seconds);
  WaitUntil(m, keys_, screen_, end, WakeOn::kNewKey);
}

void TerminalConsole::PrepareTones() { impl_->open_speaker = true; }

void TerminalConsole::DoTone(int frequency, float ticks) {
  Impl& m = *impl_;
  const Timing::Tone next = m.timing.NextTone(NowNs() - m.start_ns, ticks);
  const std::int64_t start = m.start_ns + next.start;
  // The tone still sounding is heard to its end; this one follows without a gap.
  if (start > NowNs()) WaitUntil(m, keys_, screen_, start, WakeOn::kNothing);
  if (m.speaker) m.speaker->Play(frequency, start, next.length);
}

void TerminalConsole::DoEndProgram() {
  if (impl_->speaker) impl_->speaker->Stop();
  throw ProgramEnd{0};
}

// ---------------------------------------------------------------- giving the terminal back

void TerminalConsole::Close(Ending ending) {
  Impl& m = *impl_;
  if (m.closed) return;
  m.closed = true;
  if (m.speaker) {
    m.speaker->Stop();
    m.speaker.reset();
  }
  if (m.curses != nullptr && ending == Ending::kKeepPicture && !m.curses_failed) {
    Render(m, screen_);
    const Layout layout = LayoutFor(LINES, COLS);
    const int height = LINES;
    curs_set(1);
    endwin();
    // The prompt comes on the picture's row 25, which the show leaves blank, or on
    // a new line below the picture when the terminal has no room for that row.
    if (!layout.fits) {
      putp(clear_screen);
    } else if (layout.top + kScrollRows < height) {
      putp(tparm(cursor_address, layout.top + kScrollRows, 0));
    } else {
      putp(tparm(cursor_address, height - 1, 0));
      putp("\r\n");
    }
    std::fflush(stdout);
    // Nothing typed at the screensaver reaches the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
  } else if (m.curses != nullptr && ending == Ending::kKeepPicture) {
    std::fflush(stdout);
    WriteAll(STDOUT_FILENO, g_reset_sequence, g_reset_length);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &m.saved_termios);
  // Once a signal is ending the program, its handlers stay: a later signal is ignored
  // and the watchdog still guards the rest. Otherwise the shell's handlers come back;
  // a signal that came meanwhile then has its usual effect.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  if (g_signal == 0) {
    if (g_have_watchdog) timer_delete(g_watchdog);
    g_have_watchdog = false;
    for (const int signal : EndSignals()) sigaction(signal, &m.saved_actions[signal], nullptr);
    for (const int signal : kCrashSignals) sigaction(signal, &m.saved_actions[signal], nullptr);
    sigaction(SIGWINCH, &m.saved_actions[SIGWINCH], nullptr);
    sigaction(SIGCONT, &m.saved_actions[SIGCONT], nullptr);
    g_crash_stderr = -1;
    if (g_crash_stderr_out >= 0 && g_crash_stderr_out != m.saved_stderr) close(g_crash_stderr_out);
    g_crash_stderr_out = -1;
    if (g_terminal_out >= 0 && g_terminal_out != STDOUT_FILENO) close(g_terminal_out);
    g_terminal_out = -1;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (m.saved_stderr >= 0) {
    dup2(m.saved_stderr, STDERR_FILENO);
  }
  if (m.stderr_buffer >= 0) {
    if (ending == Ending::kKeepPicture) {
      char buffer[4096];
      ssize_t count = 0;
      while ((count = pread(m.stderr_buffer, buffer, sizeof buffer, g_replayed)) > 0) {
        WriteAll(STDERR_FILENO, buffer, static_cast<std::size_t>(count));
        g_replayed = static_cast<std::sig_atomic_t>(g_replayed + count);
      }
    }
  }
  if (g_signal == 0) {
    if (m.saved_stderr >= 0) close(m.saved_stderr);
    if (m.stderr_buffer >= 0) close(m.stderr_buffer);
    m.saved_stderr = -1;
    m.stderr_buffer = -1;
  }
}

}  // namespace dnasaver
