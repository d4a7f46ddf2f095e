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

constexpr const char* kUsage = "Usage: dnasaver [--help | --version]\n";

int Usage(const char* argument) {
  if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
    std::printf(
        "dnasaver: a full-screen DNA screensaver for text terminals.\n%s\n"
        "Pick a show from A to F at the menu; Escape ends it.\n",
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return Usage(argv[1]);
  std::setlocale(LC_ALL, "");

  using dnasaver::TerminalConsole;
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
