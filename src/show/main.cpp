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

constexpr const char* kUsage = "Usage: dnasaver [--show X | --help | --version]\n";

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
        "Pick a show from A to F at the menu; Escape ends it.\n"
        "  --show X    after the intro, start show X (A to F) without waiting for a key\n"
        "  --help      print this help and exit\n"
        "  --version   print the version and exit\n",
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

// The show letter of `--show X` in upper case, or 0 if the value is not one.
char ShowLetter(const char* value) {
  const char letter = static_cast<char>(value[0] & ~0x20);
  return (letter >= 'A' && letter <= 'F' && value[1] == '\0') ? letter : 0;
}

}  // namespace

int main(int argc, char** argv) {
  using dnasaver::TerminalConsole;
  const unsigned closed = dnasaver::OpenStandardStreams();
  char show_letter = 0;
  if (argc > 1 && std::strcmp(argv[1], "--show") == 0) {
    show_letter = argc == 3 ? ShowLetter(argv[2]) : 0;
    if (show_letter == 0) {
      std::fprintf(stderr, "dnasaver: --show takes one letter from A to F\n%s", kUsage);
      return 2;
    }
  } else if (argc > 1) {
    return Usage(argv[1], (closed & 2u) != 0);
  }
  std::setlocale(LC_ALL, "");

  try {
    TerminalConsole console;
    try {
      dnasaver::ShowState show(console);
      dnasaver::RunShow(show, show_letter);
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
