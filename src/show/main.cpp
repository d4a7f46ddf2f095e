// dnasaver: a DNA screensaver for text terminals.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "console/terminal_console.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

#ifndef DNASAVER_VERSION
#define DNASAVER_VERSION "0"
#endif

namespace {

constexpr const char* kUsage = "Usage: dnasaver [--help | --version]\n";

// Whether what was printed reached standard output; says why not on stderr.
int Written(bool stdout_closed) {
  const int error = stdout_closed ? EBADF : std::fflush(stdout) != 0 ? errno : 0;
  if (error == 0) return 0;
  std::fprintf(stderr, "dnasaver: cannot write to standard output: %s\n", std::strerror(error));
  return 1;
}

int Usage(const char* argument, bool stdout_closed) {
  if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
    std::printf(
        "dnasaver: a full-screen DNA screensaver for text terminals.\n%s\n"
        "Pick a show from A to F at the menu; Escape ends it.\n",
        kUsage);
    return Written(stdout_closed);
  }
  if (std::strcmp(argument, "--version") == 0) {
    std::printf("dnasaver %s\n", DNASAVER_VERSION);
    return Written(stdout_closed);
  }
  std::fprintf(stderr, "dnasaver: unknown argument '%s'\n%s", argument, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using dnasaver::TerminalConsole;
  const unsigned closed = dnasaver::OpenStandardStreams();
  if (argc > 1) return Usage(argv[1], (closed & 2u) != 0);
  std::setlocale(LC_ALL, "");

  try {
    TerminalConsole console;
    try {
      dnasaver::ShowState show(console);
      dnasaver::RunShow(show);
    } catch (const dnasaver::ProgramEnd& end) {
      console.Close(TerminalConsole::Ending::kKeepPicture);
      return end.status;
    } catch (const dnasaver::IllegalFunctionCall& error) {
      console.Close(TerminalConsole::Ending::kKeepPicture);
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    } catch (const dnasaver::Interrupted& interrupted) {
      console.Close(interrupted.signal == SIGHUP ? TerminalConsole::Ending::kSilent
                                                 : TerminalConsole::Ending::kKeepPicture);
      TerminalConsole::EndBySignal(interrupted.signal);
    } catch (const dnasaver::TerminalLost&) {
      console.Close(TerminalConsole::Ending::kSilent);
      return 128 + SIGHUP;
    } catch (const std::exception& error) {
      console.Close(TerminalConsole::Ending::kKeepPicture);
      std::fprintf(stderr, "dnasaver: %s\n", error.what());
      return 1;
    }
  } catch (const dnasaver::TerminalUnusable& error) {
    std::fprintf(stderr, "dnasaver: %s\n", error.what());
    return 1;
  }
  return 0;
}
