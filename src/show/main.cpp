// dnasaver: a DNA screensaver for text terminals.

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

int Usage(const char* argument) {
  if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
    std::printf(
        "dnasaver: a full-screen DNA screensaver for text terminals.\n%s\n"
        "Pick a show from A to F at the menu; Escape ends it.\n"
        "  --show X    after the intro, start show X (A to F) without waiting for a key\n"
        "  --help      print this help and exit\n"
        "  --version   print the version and exit\n",
        kUsage);
    return 0;
  }
  if (std::strcmp(argument, "--version") == 0) {
    std::printf("dnasaver %s\n", DNASAVER_VERSION);
    return 0;
  }
  std::fprintf(stderr, "dnasaver: unknown argument '%s'\n%s", argument, kUsage);
  return 2;
}

// Ends the process the way the signal would have, now that the terminal is restored.
[[noreturn]] void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

// The show letter of `--show X` in upper case, or 0 if the value is not one.
char ShowLetter(const char* value) {
  const char letter = static_cast<char>(value[0] & ~0x20);
  return (letter >= 'A' && letter <= 'F' && value[1] == '\0') ? letter : 0;
}

}  // namespace

int main(int argc, char** argv) {
  char show_letter = 0;
  if (argc > 1 && std::strcmp(argv[1], "--show") == 0) {
    show_letter = argc == 3 ? ShowLetter(argv[2]) : 0;
    if (show_letter == 0) {
      std::fprintf(stderr, "dnasaver: --show takes one letter from A to F\n%s", kUsage);
      return 2;
    }
  } else if (argc > 1) {
    return Usage(argv[1]);
  }
  std::setlocale(LC_ALL, "");

  using dnasaver::TerminalConsole;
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
      EndBySignal(interrupted.signal);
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
