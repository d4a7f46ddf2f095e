#include "console/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "console/terminal/terminal_render.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_state.h"

namespace dnasaver::terminal {

[[noreturn]] void ThrowLost() { throw TerminalLost{}; }

void PumpInput(TerminalConsole::Impl& m) {
  CheckEndingSignal();
  DrainWakePipe();
  if (TakeResized()) FollowNewSize(m, TakeContinued());
  char buffer[4096];
  // A bounded number of reads: a writer that never stops cannot hold the show here.
  for (int reads = 0; reads < 16; ++reads) {
    pollfd tty{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&tty, 1, 0);
    if (ready < 0) {
      if (errno == EINTR) continue;
      ThrowLost();
    }
    if (ready == 0) break;
    if ((tty.revents & POLLIN) == 0) ThrowLost();  // hung up, or an error
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) ThrowLost();
    // Bytes join what is already waiting before anything is settled: the rest of a
    // sequence that arrived while the show was busy must not turn its Escape into a key.
    m.decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(count)),
                   TerminalConsole::NowNs(), m.decoded);
    if (static_cast<std::size_t>(count) < sizeof buffer) break;
  }
  m.decoder.Expire(TerminalConsole::NowNs(), m.decoded);
}

}  // namespace dnasaver::terminal
