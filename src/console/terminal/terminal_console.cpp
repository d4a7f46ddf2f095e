// Setting up the terminal, the console's waits, ticks and tones, and giving the
// terminal back. The other jobs have files of their own: terminal_signals,
// terminal_stderr, terminal_render and terminal_input.
#include "console/terminal/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "console/terminal/terminal_input.h"
#include "console/terminal/terminal_render.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_state.h"
#include "console/terminal/terminal_stderr.h"
#include "console/terminal/terminal_writes.h"
#include "console/timing.h"

// curses and term.h define macros with common names; they come last and stay in the .cpp files.
#include <curses.h>
#include <term.h>

namespace dnasaver {

namespace {

// ---------------------------------------------------------------- set-up

// Terminal type names are short; one longer than this is not a terminal's name.
constexpr std::size_t kLongestTerm = 128;

// Starts curses at the capped size: it sizes its screens from LINES and COLUMNS,
// when they are set, instead of the terminal's own size.
SCREEN* NewCappedTerm() {
  int height = 0;
  int width = 0;
  if (!terminal::CappedSize(height, width)) return newterm(nullptr, stdout, stdin);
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

}  // namespace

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
  terminal::PrepareRestore(m.saved_termios);

  if (!terminal::OpenWakePipe()) throw TerminalUnusable("cannot make a pipe");
  terminal::MakeWatchdog();
  terminal::CatchEndSignals(m.saved_actions);

  // While the picture is up, whatever a library prints waits here instead of garbling it.
  terminal::HoldStderr(m.held_stderr);

  m.curses = NewCappedTerm();
  if (m.curses != nullptr) {
    terminal::AddToResetSequence(exit_attribute_mode);
    terminal::AddToResetSequence(cursor_normal);
    terminal::AddToResetSequence("\r\n");
    terminal::ArmCrashReplay(m.held_stderr);
    terminal::CatchCrashes(m.saved_actions);
  }
  if (m.curses == nullptr) {
    Close(Ending::kSilent);
    throw TerminalUnusable(std::string("cannot start the terminal '") + term + "'");
  }
  terminal::LeaveAlternateScreen();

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
  terminal::StartColours(m);
  m.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  tcgetattr(STDIN_FILENO, &m.program_termios);

  StartClock();
}

TerminalConsole::~TerminalConsole() { Close(Ending::kKeepPicture); }

// ---------------------------------------------------------------- waiting

// Waits until `deadline_ns`, or a key, in the kernel: the picture is brought up to
// date first, and the only wake-ups are input, signals and the deadline.
void TerminalConsole::WaitUntil(std::int64_t deadline_ns) {
  Impl& m = *impl_;
  for (;;) {
    terminal::Render(m, screen());
    OpenSpeakerIfAsked();
    const std::int64_t now = NowNs();
    if (WaitOver(now, deadline_ns)) break;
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
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal::WakeFd(), POLLIN, 0}};
    if (ppoll(fds, 2, wait_for, nullptr) < 0 && errno != EINTR) terminal::ThrowLost();
    ReadInput();
  }
}

// ---------------------------------------------------------------- Ctrl+Z

namespace {

// What a terminfo string sends, its padding included, as plain bytes.
std::string g_sequence;
int AppendToSequence(int byte) {
  g_sequence += static_cast<char>(byte);
  return byte;
}
void AppendCapability(const char* capability) {
  if (capability != nullptr && capability != reinterpret_cast<char*>(-1)) {
    tputs(capability, 1, AppendToSequence);
  }
}

// Ctrl+Z: the terminal goes back as the shell had it, the cursor on its last row, and
// the program stops. Continued, it takes the terminal back, and the next input read
// redraws everything, as after any SIGCONT. Where no shell could continue it, the
// program goes on as if Ctrl+Z had not been pressed.
void StopForShell(TerminalConsole::Impl& m) {
  if (terminal::ProcessGroupOrphaned()) return;
  std::fflush(stdout);
  winsize size{};
  const int rows =
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 ? size.ws_row : 1;
  g_sequence.clear();
  AppendCapability(exit_attribute_mode);
  if (cursor_address != nullptr) AppendCapability(tiparm(cursor_address, rows - 1, 0));
  AppendCapability(cursor_normal);
  terminal::WriteAll(STDOUT_FILENO, g_sequence.data(), g_sequence.size());
  tcsetattr(STDIN_FILENO, TCSADRAIN, &m.saved_termios);

  terminal::StopByDefault();

  tcsetattr(STDIN_FILENO, TCSANOW, &m.program_termios);
  g_sequence.clear();
  AppendCapability(cursor_invisible);
  terminal::WriteAll(STDOUT_FILENO, g_sequence.data(), g_sequence.size());
  terminal::NoteContinued();
}

}  // namespace

void TerminalConsole::ReadInput() {
  Impl& m = *impl_;
  terminal::CheckSignals();
  if (terminal::TakeStopAsked()) StopForShell(m);
  terminal::PumpInput(m);
  for (const auto& key : m.decoded) {
    keys().Push(key.key);
    KeyRead(key.at_ns);
  }
  m.decoded.clear();
}

// Between waits, a frame shows the screen as it stands at the operation where it
// falls due, as a display scanning video memory would, mid-round or mid-chain.
void TerminalConsole::LookAtClock() {
  terminal::CheckSignals();
  // A paced show's frames and keys come when it has caught up (WaitForFrameOrKey):
  // a frame now could show rows that a jump has left behind.
  if (pacer().Paced()) return;
  Impl& m = *impl_;
  const std::int64_t now = NowNs();
  // A lone Escape is settled as soon as its delay is up, not at the next frame.
  const auto escape_due = m.decoder.Deadline();
  if (escape_due && now >= *escape_due) ReadInput();
  if (!m.frames.Due(now)) return;
  ReadInput();
  terminal::Render(m, screen());
}

// ---------------------------------------------------------------- giving the terminal back

void TerminalConsole::Close(Ending ending) {
  Impl& m = *impl_;
  if (m.closed) return;
  m.closed = true;
  CloseSpeaker();
  if (m.curses != nullptr && ending == Ending::kKeepPicture && !m.curses_failed) {
    terminal::Render(m, screen());
    const terminal::Layout layout = terminal::LayoutFor(LINES, COLS);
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
    const std::string_view reset = terminal::ResetSequence();
    terminal::WriteAll(STDOUT_FILENO, reset.data(), reset.size());
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &m.saved_termios);
  // Once a signal is ending the program, its handlers stay: a later signal is ignored
  // and the watchdog still guards the rest. Otherwise the shell's handlers come back;
  // a signal that came meanwhile then has its usual effect.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  if (terminal::EndingSignal() == 0) {
    terminal::ReleaseSignals(m.saved_actions);
    terminal::DisarmCrashReplay(m.held_stderr);
    terminal::ForgetRestore();
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  terminal::GiveStderrBack(m.held_stderr, ending == Ending::kKeepPicture);
  if (terminal::EndingSignal() == 0) terminal::CloseHeldStderr(m.held_stderr);
}

}  // namespace dnasaver
