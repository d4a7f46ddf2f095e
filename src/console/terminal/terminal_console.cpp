// Setting up the terminal, the console's waits, ticks and tones, and giving the
// terminal back. The other jobs have files of their own: terminal_signals,
// terminal_stderr, terminal_render (with terminal_frame) and terminal_input.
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

#include "console/monotonic_clock.h"
#include "console/terminal/process_group.h"
#include "console/terminal/terminal_input.h"
#include "console/terminal/terminal_render.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_state.h"
#include "console/terminal/terminal_stderr.h"
#include "console/terminal/terminal_terminfo.h"
#include "console/terminal/terminal_writes.h"
#include "console/timing.h"

namespace dnasaver {

namespace {

// Terminal type names are short; one longer than this is not a terminal's name.
constexpr std::size_t kLongestTerm = 128;

// The program's modes: keys one at a time, unechoed, Return as it comes, output as it
// is (the frames hold their own returns; the kernel then copies them without a look
// at each byte), and Ctrl+S and Ctrl+Q as keys rather than flow control that would
// freeze the picture. Ctrl+C still signals, and leaves what is queued alone.
termios ProgramModes(const termios& shell) {
  termios modes = shell;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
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
  const int loaded = terminal::LoadTerminfo(nullptr, STDOUT_FILENO);
  if (loaded != 1) {
    throw TerminalUnusable(loaded == 2   ? std::string("terminal type '") + term + "' is a hardcopy terminal"
                           : loaded == 0 ? std::string("terminal type '") + term + "' is not known"
                                         : std::string("no terminal database was found"));
  }
  if (terminal::Raw("cup").empty()) {
    terminal::UnloadTerminfo();
    throw TerminalUnusable(std::string("terminal type '") + term + "' cannot move the cursor");
  }
  tcgetattr(STDIN_FILENO, &m.saved_termios);
  terminal::PrepareRestore(m.saved_termios);

  if (!OpenWakePipe()) {
    const int why = errno;
    terminal::UnloadTerminfo();
    throw TerminalUnusable(std::string("cannot make a pipe: ") + std::strerror(why));
  }
  terminal::MakeWatchdog();
  terminal::CatchEndSignals(m.saved_actions);

  // While the picture is up, whatever a library prints waits here instead of garbling it.
  terminal::HoldStderr(m.held_stderr);

  const std::string reset[] = {terminal::String("sgr0"), terminal::String("cnorm")};
  for (const std::string& capability : reset) terminal::AddToResetSequence(capability.c_str());
  terminal::AddToResetSequence("\r\n");
  terminal::ArmCrashReplay(m.held_stderr);
  terminal::CatchCrashes(m.saved_actions);

  m.program_termios = ProgramModes(m.saved_termios);
  tcsetattr(STDIN_FILENO, TCSANOW, &m.program_termios);
  // Frames go through a description of their own that never blocks: a terminal that
  // is slow to take them gets fewer, and the keys are still read meanwhile.
  m.out = terminal::OpenForBoundedWrites(STDOUT_FILENO);
  if (m.out < 0) m.out = STDOUT_FILENO;
  m.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal::StartDrawing(m);
  m.drawing = true;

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
    // A frame the terminal had no room for is offered again shortly: a
    // pseudo-terminal's poll says it has room only once it is nearly empty.
    if (terminal::FramePending(m)) until = std::min(until, now + terminal::kRetryNs);
    timespec timeout{};
    timespec* wait_for = nullptr;
    if (until != kForever) {
      const std::int64_t left = std::max<std::int64_t>(until - now, 0);
      timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
      wait_for = &timeout;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    const int ready = ppoll(fds, 2, wait_for, nullptr);
    if (ready < 0 && errno != EINTR) terminal::ThrowLost();
    // After a plain timeout nothing has come in, no signal either: only a lone
    // Escape's delay may be up.
    if (ready != 0 || m.decoder.Deadline()) ReadInput();
  }
}

// ---------------------------------------------------------------- Ctrl+Z

namespace {

// Ctrl+Z: the terminal goes back as the shell had it, the cursor on its last row, and
// the program stops. Continued, it takes the terminal back, and the next input read
// redraws everything, as after any SIGCONT. Where no shell could continue it, the
// program goes on as if Ctrl+Z had not been pressed.
void StopForShell(TerminalConsole::Impl& m) {
  if (terminal::ProcessGroupOrphaned()) return;
  // A terminal that has stopped reading is waited for no longer than an ending
  // signal's watchdog waits; then the program stops with the terminal as it is.
  const std::int64_t deadline = MonotonicNs() + kWatchdogNs;
  const bool whole = terminal::SendRestOfFrame(m, deadline);
  std::fflush(stdout);
  winsize size{};
  const int rows =
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 ? size.ws_row : 1;
  const std::string leave = terminal::String("sgr0") +
                            terminal::Parameterised("cup", rows - 1, 0) + terminal::String("cnorm");
  // Nothing lands inside a sequence the terminal did not take whole.
  if (whole) terminal::WriteAllRetrying(m.out, leave.data(), leave.size(), deadline);
  // The modes at once: waiting for the terminal to drain could be for ever. The
  // output already queued was made under the program's modes.
  tcsetattr(STDIN_FILENO, TCSANOW, &m.saved_termios);

  terminal::StopByDefault();

  tcsetattr(STDIN_FILENO, TCSANOW, &m.program_termios);
  const std::string hide = terminal::String("civis");
  terminal::WriteAllRetrying(m.out, hide.data(), hide.size(), MonotonicNs() + kWatchdogNs);
  // SIGCONT's handler has noted the continuing: the next input read redraws.
}

}  // namespace

void TerminalConsole::ReadInput() {
  Impl& m = *impl_;
  CheckEndingSignal();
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
  CheckEndingSignal();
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
  if (m.drawing && ending == Ending::kKeepPicture) {
    terminal::FinishDrawing(m, screen(), MonotonicNs() + kWatchdogNs);
    // Nothing typed at the screensaver reaches the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
  } else if (m.drawing) {
    // A hang-up sent by kill leaves a live terminal.
    terminal::GiveBackAtOnce(m);
  }
  if (m.out >= 0 && m.out != STDOUT_FILENO) close(m.out);
  m.out = -1;
  if (m.drawing) terminal::UnloadTerminfo();
  m.drawing = false;
  tcsetattr(STDIN_FILENO, TCSANOW, &m.saved_termios);
  // Once a signal is ending the program, its handlers stay: a later signal is ignored
  // and the watchdog still guards the rest. Otherwise the shell's handlers come back;
  // a signal that came meanwhile then has its usual effect.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  if (EndingSignal() == 0) {
    terminal::ReleaseSignals(m.saved_actions);
    terminal::DisarmCrashReplay(m.held_stderr);
    terminal::ForgetRestore();
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  terminal::GiveStderrBack(m.held_stderr, ending == Ending::kKeepPicture);
  if (EndingSignal() == 0) terminal::CloseHeldStderr(m.held_stderr);
}

}  // namespace dnasaver
