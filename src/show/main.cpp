// dnasaver: a DNA screensaver for text terminals and windows.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "console/terminal/terminal_console.h"
#include "console/window/window_console.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

#ifndef DNASAVER_VERSION
#define DNASAVER_VERSION "0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: dnasaver [--show X] [--window | --fullscreen | --window-id ID]\n"
    "       dnasaver --help | --version\n";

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
        "  --show X        after the intro, start show X (A to F) without waiting for a key\n"
        "  --window        show it in a window of its own, as a VGA text screen\n"
        "  --fullscreen    the same over the whole screen (Alt+Enter switches)\n"
        "  --window-id ID  draw into the X window ID, as a desktop screensaver; reads no\n"
        "                  keys, and runs show F unless --show says otherwise\n"
        "  --help          print this help and exit\n"
        "  --version       print the version and exit\n",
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

// The show in a window; -1 when none could be opened and `quiet` says to say nothing.
int RunInWindow(const dnasaver::WindowOptions& options, char show_letter, bool quiet) {
  std::optional<dnasaver::WindowConsole> console;
  try {
    console.emplace(options);
  } catch (const dnasaver::WindowUnusable& error) {
    if (quiet) return -1;
    std::fprintf(stderr, "dnasaver: %s\n", error.what());
    return 1;
  }
  try {
    dnasaver::ShowState show(*console);
    dnasaver::RunShow(show, show_letter);
  } catch (const dnasaver::ProgramEnd& end) {
    console->Close();
    return end.status;
  } catch (const dnasaver::IllegalFunctionCall& error) {
    console->Close();
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  } catch (const dnasaver::Interrupted& interrupted) {
    console->Close();
    dnasaver::TerminalConsole::EndBySignal(interrupted.signal);
  } catch (const std::exception& error) {
    console->Close();
    std::fprintf(stderr, "dnasaver: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using dnasaver::TerminalConsole;
  const unsigned closed = dnasaver::OpenStandardStreams();
  char show_letter = 0;
  bool window = false, full_screen = false;
  std::uint64_t window_id = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--show") == 0) {
      show_letter = i + 1 < argc ? ShowLetter(argv[++i]) : 0;
      if (show_letter == 0 || (i + 1 < argc && argv[i + 1][0] != '-')) {
        std::fprintf(stderr, "dnasaver: --show takes one letter from A to F\n%s", kUsage);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--window") == 0) {
      window = true;
    } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
      full_screen = true;
    } else if (std::strcmp(argv[i], "--window-id") == 0) {
      window_id = i + 1 < argc ? dnasaver::ParseWindowId(argv[++i]) : 0;
      if (window_id == 0) {
        std::fprintf(stderr, "dnasaver: --window-id takes an X window id\n%s", kUsage);
        return 2;
      }
    } else {
      return Usage(argv[i], (closed & 2u) != 0);
    }
  }
  // A screensaver framework names its window in the environment.
  if (window_id == 0 && !window && !full_screen) window_id = dnasaver::HandedOverWindow();
  if (window_id != 0) {
    dnasaver::WindowOptions options;
    options.kind = dnasaver::WindowOptions::Kind::kHandedOver;
    options.window_id = window_id;
    // No menu key will come there.
    return RunInWindow(options, show_letter != 0 ? show_letter : 'F', false);
  }
  if (window || full_screen) {
    dnasaver::WindowOptions options;
    options.kind = full_screen ? dnasaver::WindowOptions::Kind::kFullScreen
                               : dnasaver::WindowOptions::Kind::kWindow;
    return RunInWindow(options, show_letter, false);
  }
  // Started from a desktop's menu: no terminal, but a display.
  if (!dnasaver::OnTerminal() && dnasaver::DisplayNamed()) {
    const int status = RunInWindow({}, show_letter, true);
    if (status >= 0) return status;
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
