#include "show/command_line.h"

#include <cstring>

#include "console/window/window_console.h"

namespace dnasaver {
namespace {

// The show letter of `--show X` in upper case, or 0 if the value is not one.
char ShowLetter(const char* value) {
  const char letter = static_cast<char>(value[0] & ~0x20);
  return (letter >= 'A' && letter <= 'F' && value[1] == '\0') ? letter : 0;
}

// The value of `name` at argv[i], as "NAME VALUE" or "NAME=VALUE", stepping i over
// it; null when argv[i] is not that option, "" when its value is missing.
const char* OptionValue(const char* name, int argc, char** argv, int& i) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argv[i], name, length) != 0) return nullptr;
  if (argv[i][length] == '=') return argv[i] + length + 1;
  if (argv[i][length] != '\0') return nullptr;
  return i + 1 < argc ? argv[++i] : "";
}

// The same with one dash or two: the framework's programs take both.
const char* EitherValue(const char* name, int argc, char** argv, int& i) {
  const char* value = OptionValue(name, argc, argv, i);
  return value != nullptr ? value : OptionValue(name + 1, argc, argv, i);
}

bool Is(const char* argument, const char* one, const char* other) {
  return std::strcmp(argument, one) == 0 || std::strcmp(argument, other) == 0;
}

// `--name` or `-name`.
bool Either(const char* argument, const char* name) { return Is(argument, name, name + 1); }

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  int i = 1;
  const auto wrong = [&](const char* message) {
    line.other = argv[i];
    line.error = message;
    return line;
  };
  for (; i < argc; ++i) {
    const char* value = nullptr;
    if ((value = OptionValue("--show", argc, argv, i)) != nullptr) {
      line.show_letter = ShowLetter(value);
      if (line.show_letter == 0 || (i + 1 < argc && argv[i + 1][0] != '-'))
        return wrong("--show takes one letter from A to F");
    } else if (Either(argv[i], "--window")) {
      line.window = true;
    } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
      line.full_screen = true;
    } else if (Either(argv[i], "--root")) {
      line.root = true;
    } else if (std::strcmp(argv[i], "--saver") == 0) {
      line.saver = true;
    } else if ((value = EitherValue("--window-id", argc, argv, i)) != nullptr) {
      line.window_id = ParseWindowId(value);
      if (line.window_id == 0) return wrong("--window-id takes an X window id");
    } else if (Either(argv[i], "--fps")) {
      line.fps = true;
    } else if (Either(argv[i], "--no-fps")) {
      line.fps = false;
    } else if ((value = EitherValue("--display", argc, argv, i)) != nullptr) {
      if (*value == '\0') return wrong("-display takes the name of an X display");
      line.display = value;
    } else if ((value = EitherValue("--visual", argc, argv, i)) != nullptr) {
      // The window's visual is the one SDL picks, or the framework's window's own.
      if (*value == '\0') return wrong("-visual takes a visual's class or id");
    } else if (Either(argv[i], "--mono") || Either(argv[i], "--install")) {
      // Nothing to do: the picture keeps its sixteen colours, and needs no colour map
      // of its own on a true-colour display.
    } else {
      line.other = argv[i];
      return line;
    }
  }
  // The saver opens windows of its own: another window to draw in makes no sense.
  if (line.saver && (line.window || line.full_screen || line.root || line.window_id != 0)) {
    line.error = "--saver opens its own windows: not with --window, --fullscreen, --window-id or --root";
  }
  return line;
}

}  // namespace dnasaver
