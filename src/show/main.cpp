// dnasaver: a DNA screensaver for text terminals and windows.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "console/terminal/terminal_console.h"
#include "console/window/window_console.h"
#include "show/command_line.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

#ifndef DNASAVER_VERSION
#define DNASAVER_VERSION "0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: dnasaver [--show X] [--window | --fullscreen | --window-id ID | --root | --saver]\n"
    "                [-fps | -no-fps] [-display NAME]\n"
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
        "Pick a show from A to F at the menu; Escape ends it. Alt with a key, and the\n"
        "strings a terminal sends (OSC, DCS and the like), are never taken for Escape.\n"
        "  --show X        after the intro, start show X (A to F) without a key\n"
        "  --window        show it in a window of its own, as a VGA text screen\n"
        "  --fullscreen    the same over the whole screen (Alt+Enter switches)\n"
        "  --window-id ID  draw into the X window ID, as a desktop screensaver; reads no\n"
        "                  keys, and runs show F unless --show says otherwise\n"
        "  --root          the same in the window XSCREENSAVER_WINDOW names, or else in\n"
        "                  the root window\n"
        "  --saver         as a desktop's idle screen: full screen on every display, the\n"
        "                  pointer hidden; runs show F unless --show says otherwise, and\n"
        "                  ends on any key, button or touch, a move of the pointer by\n"
        "                  more than a few pixels, or the focus going to another program\n"
        "  -root, -window, -window-id ID, --show=X, --window-id=ID\n"
        "                  the same, as screensaver frameworks write them\n"
        "  -fps            in a window, write the frame rate over the picture's\n"
        "                  bottom-left corner; -no-fps leaves it out (as without either)\n"
        "  -display NAME   the X display to use instead of DISPLAY's\n"
        "  -mono, -install, -visual VISUAL\n"
        "                  taken and left alone, as screensaver frameworks pass them\n"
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

// A failure of the window, on stderr and, for a user started from a menu, in a box.
int WindowFailed(const std::string& message, bool box) {
  std::fprintf(stderr, "dnasaver: %s\n", message.c_str());
  if (box) dnasaver::ShowErrorBox(message.c_str());
  return 1;
}

// The show in a window. When none can be opened and `unusable` is given, says nothing
// and returns -1 with the reason there.
int RunInWindow(const dnasaver::WindowOptions& options, char show_letter,
                std::string* unusable = nullptr) {
  // A framework's window shows no box: the framework reports a hack's failure itself.
  // Nor does a saver: nobody is there to close it, and an idle manager starts it again.
  const bool box = options.kind != dnasaver::WindowOptions::Kind::kHandedOver &&
                   options.kind != dnasaver::WindowOptions::Kind::kSaver;
  std::optional<dnasaver::WindowConsole> console;
  try {
    console.emplace(options);
  } catch (const std::exception& error) {  // WindowUnusable, and whatever else
    if (unusable != nullptr) {
      *unusable = error.what();
      return -1;
    }
    return WindowFailed(error.what(), box);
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
    if (box) dnasaver::ShowErrorBox(error.what());
    return 1;
  } catch (const dnasaver::Interrupted& interrupted) {
    console->Close();
    dnasaver::TerminalConsole::EndBySignal(interrupted.signal);
  } catch (const std::exception& error) {
    console->Close();
    return WindowFailed(error.what(), box);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using dnasaver::TerminalConsole;
  const unsigned closed = dnasaver::OpenStandardStreams();
  const dnasaver::CommandLine line = dnasaver::ReadCommandLine(argc, argv);
  if (!line.error.empty()) {
    std::fprintf(stderr, "dnasaver: %s\n%s", line.error.c_str(), kUsage);
    return 2;
  }
  if (line.other != nullptr) return Usage(line.other, (closed & 2u) != 0);
  const char show_letter = line.show_letter;
  const bool window = line.window, full_screen = line.full_screen, root = line.root;
  std::uint64_t window_id = line.window_id;
  // As DISPLAY would: SDL and Xlib both read it.
  if (!line.display.empty()) setenv("DISPLAY", line.display.c_str(), 1);
  if (line.saver) {
    dnasaver::WindowOptions options;
    options.kind = dnasaver::WindowOptions::Kind::kSaver;
    options.fps = line.fps;
    return RunInWindow(options, show_letter != 0 ? show_letter : 'F');
  }
  // A screensaver framework names its window in the environment; with --root the
  // root window stands in when it names none.
  const bool handed_over = window_id != 0 || root;
  if (window_id == 0 && (root || (!window && !full_screen))) {
    if (const char* text = dnasaver::HandedOverWindowText()) {
      window_id = dnasaver::ParseWindowId(text);
      if (window_id == 0) {
        std::fprintf(stderr, "dnasaver: XSCREENSAVER_WINDOW='%s' is no X window id\n%s", text,
                     kUsage);
        return 2;
      }
    }
  }
  if (handed_over || window_id != 0) {
    dnasaver::WindowOptions options;
    options.kind = dnasaver::WindowOptions::Kind::kHandedOver;
    options.window_id = window_id;  // 0: the root window
    options.fps = line.fps;
    // No menu key will come there.
    return RunInWindow(options, show_letter != 0 ? show_letter : 'F');
  }
  if (window || full_screen) {
    dnasaver::WindowOptions options;
    options.kind = full_screen ? dnasaver::WindowOptions::Kind::kFullScreen
                               : dnasaver::WindowOptions::Kind::kWindow;
    options.fps = line.fps;
    return RunInWindow(options, show_letter);
  }
  // Started from a desktop's menu: no terminal, but a display.
  std::string window_unusable;
  if (!dnasaver::OnTerminal() && dnasaver::DisplayNamed()) {
    dnasaver::WindowOptions options;
    options.fps = line.fps;
    const int status = RunInWindow(options, show_letter, &window_unusable);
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
    // No terminal either: a user started from a menu learns why the window failed.
    if (!window_unusable.empty()) dnasaver::ShowErrorBox(window_unusable.c_str());
    return 1;
  }
  return 0;
}
