#include "console/terminal/terminal_render.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "console/terminal/terminal_palette.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_state.h"
#include "console/terminal/terminal_terminfo.h"
#include "console/terminal/terminal_writes.h"

namespace dnasaver::terminal {

namespace {

// The size the picture is laid out for is at most this: a terminal beyond it has
// the picture centred within this much of it, and its margin painted only there.
constexpr int kLargestRows = 1000;
constexpr int kLargestColumns = 1000;

// Room for any frame of the picture itself: the buffer is made once at this size.
constexpr std::size_t kFrameBuffer = 8 * 1024;
// A frame larger than that (a margin painted on a large terminal) has a buffer of
// its own, made at its full size at once and let go of once it has gone out.
constexpr std::size_t kKeptBuffer = 16 * 1024;

// Whether the terminfo entry offers 24-bit colour; the RGB capability comes as a
// flag, a number or a string, depending on who wrote the entry.
bool HasRgbCapability() {
  return Flag("RGB") || Number("RGB") > 0 || !Raw("RGB").empty();
}

// As ncurses decides it: a colour count, pairs, and a way to set both colours.
bool HasColours() {
  const bool ansi = !Raw("setaf").empty() && !Raw("setab").empty();
  const bool older = !Raw("setf").empty() && !Raw("setb").empty();
  return Number("colors") >= 0 && Number("pairs") >= 0 && (ansi || older);
}

// Hands the terminal as much of the frame as it takes now, without waiting.
// Returns whether all of it has gone.
bool SendSome(TerminalConsole::Impl& m) {
  while (m.sent < m.frame.size()) {
    const ssize_t written = write(m.out, m.frame.data() + m.sent, m.frame.size() - m.sent);
    if (written > 0) {
      m.sent += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      m.slow = true;
      return false;
    } else {
      m.sent = m.frame.size();  // the terminal takes nothing more: its hang-up ends the show
    }
  }
  if (m.frame.capacity() > kKeptBuffer) {
    std::string().swap(m.frame);
  } else {
    m.frame.clear();
  }
  m.sent = 0;
  return true;
}

}  // namespace

bool CappedSize(int& height, int& width) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  height = std::min<int>(size.ws_row, kLargestRows);
  width = std::min<int>(size.ws_col, kLargestColumns);
  return true;
}

void StartDrawing(TerminalConsole::Impl& m) {
  const bool true_colour =
      SaysTrueColour(std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("TMUX"),
                     std::getenv("STY"));
  m.depth = ColourDepthFor(HasColours(), Number("colors"), HasRgbCapability(), true_colour);
  m.builder = FrameBuilder(StringsFromTerminfo(m.depth, m.utf8));
  int height = 0;
  int width = 0;
  if (!CappedSize(height, width)) {
    // The terminal does not say: the entry's size, as curses takes it.
    height = Number("lines") > 0 ? std::min(Number("lines"), kLargestRows) : 24;
    width = Number("cols") > 0 ? std::min(Number("cols"), kLargestColumns) : 80;
  }
  m.builder.Resize(height, width);
}

void FollowNewSize(TerminalConsole::Impl& m, bool continued) {
  // Whatever ran while the program was stopped had the terminal in its own modes.
  if (continued) tcsetattr(STDIN_FILENO, TCSANOW, &m.program_termios);
  int height = m.builder.Height();
  int width = m.builder.Width();
  CappedSize(height, width);
  m.builder.Resize(height, width);
}

bool FramePending(const TerminalConsole::Impl& m) { return m.sent < m.frame.size(); }

void Render(TerminalConsole::Impl& m, const Screen& screen) {
  // The terminal has not taken the last frame: this one is left out.
  if (FramePending(m) && !SendSome(m)) return;
  if (!m.builder.Fresh() && screen.Version() == m.drawn_version) return;
  m.drawn_version = screen.Version();
  const std::size_t cells =
      static_cast<std::size_t>(m.builder.Height()) * static_cast<std::size_t>(m.builder.Width());
  m.frame.reserve(m.builder.Fresh() ? cells + kFrameBuffer : kFrameBuffer);
  m.slow = false;
  m.builder.Draw(screen, m.frame);
  SendSome(m);
}

bool SendRestOfFrame(TerminalConsole::Impl& m, std::int64_t deadline_ns) {
  if (!FramePending(m)) return true;
  const bool whole = WriteAllRetrying(m.out, m.frame.data() + m.sent, m.frame.size() - m.sent, deadline_ns);
  m.frame.clear();
  m.sent = 0;
  return whole;
}

void GiveBackAtOnce(TerminalConsole::Impl& m) {
  // Nothing lands inside a sequence cut short: the rest of the frame goes whole
  // first, or nothing more does.
  if (FramePending(m) && !WriteWhileRoom(m.out, m.frame.data() + m.sent, m.frame.size() - m.sent))
    return;
  m.frame.clear();
  m.sent = 0;
  const std::string_view reset = ResetSequence();
  WriteWhileRoom(m.out, reset.data(), reset.size());
}

void FinishDrawing(TerminalConsole::Impl& m, const Screen& screen, std::int64_t deadline_ns) {
  // One frame's wait at most: the rest of the one under way, or the last picture. A
  // terminal that was slow to take the last frame keeps it: it is a whole frame of the
  // show, and a new one would keep the program waiting for as long again.
  std::string rest = m.frame.substr(m.sent);
  if (!FramePending(m) && !m.slow) m.builder.Draw(screen, rest);
  m.builder.Finish(rest);
  m.frame.clear();
  m.sent = 0;
  WriteAllRetrying(m.out, rest.data(), rest.size(), deadline_ns);
}

}  // namespace dnasaver::terminal
