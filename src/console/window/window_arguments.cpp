/*
 * Reads the terminal state, the environment and a window id's text without touching any window
 * system; an unusable id comes back as 0 and a missing window text as null.
 */
#include "console/window/window_arguments.h"

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace dnasaver {

bool OnTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Builds the number digit by digit: "0x1F" gives 1, then 1 * 16 + 15 = 31.
std::uint64_t ParseWindowId(const char* text) {
  if (text == nullptr) return 0;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // No leading zero in decimal: strtoul would read 010 as octal 8, and a reader as ten.
  if (!hex && digits[0] == '0') return 0;
  constexpr std::uint64_t kLargest = 0x1FFFFFFF;
  std::uint64_t id = 0;
  int count = 0;
  for (const char* c = digits; *c != '\0'; ++c, ++count) {
    int digit = -1;
    if (*c >= '0' && *c <= '9') digit = *c - '0';
    if (hex && *c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
    if (hex && *c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
    if (digit < 0) return 0;
    id = id * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the next multiplication cannot overflow 64 bits however long
    // the text is.
    if (id > kLargest) return 0;
  }
  // Without digits, as in an empty text or a bare "0x", the result is 0.
  return count > 0 ? id : 0;
}

const char* HandedOverWindowText() {
  const char* text = std::getenv("XSCREENSAVER_WINDOW");
  return text != nullptr && *text != '\0' ? text : nullptr;
}

}  // namespace dnasaver
