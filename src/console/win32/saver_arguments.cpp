#include "console/win32/saver_arguments.h"

namespace dnasaver {

const char* const kSaverUsage =
    "Usage: dnasaver.scr [/s | /p HWND | /c[:HWND] | /w | /a]\n\n"
    "/s\tthe screensaver on every monitor\n"
    "/p HWND\tthe preview, in the window HWND\n"
    "/c\tthe settings (as with no option)\n"
    "/w\tthe show in a window of its own, with the menu\n"
    "/a\taccepted and ignored";

namespace {

// A window handle as Windows writes one: decimal digits, not zero.
bool ParseHandle(const std::string& text, std::uint64_t& handle) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (value == 0) return false;
  handle = value;
  return true;
}

}  // namespace

SaverArguments ParseSaverArguments(const std::vector<std::string>& arguments) {
  SaverArguments parsed;
  SaverArguments usage;
  usage.mode = SaverArguments::Mode::kUsage;
  if (arguments.empty()) return parsed;
  const std::string& first = arguments[0];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return usage;
  // The value: glued on after a colon (or straight after the letter), or the next argument.
  std::string value;
  std::size_t used = 1;
  if (first.size() > 2) {
    value = first.substr(first[2] == ':' ? 3 : 2);
    if (value.empty()) return usage;
  } else if (arguments.size() > 1) {
    value = arguments[1];
    used = 2;
  }
  const bool takes_value = !value.empty();
  switch (first[1] | 0x20) {
    case 's': parsed.mode = SaverArguments::Mode::kSaver; break;
    case 'w': parsed.mode = SaverArguments::Mode::kWindow; break;
    case 'a': parsed.mode = SaverArguments::Mode::kIgnored; break;
    case 'p':
      parsed.mode = SaverArguments::Mode::kPreview;
      if (!ParseHandle(value, parsed.window)) return usage;
      return used == arguments.size() ? parsed : usage;
    case 'c':
      parsed.mode = SaverArguments::Mode::kSettings;
      if (takes_value && !ParseHandle(value, parsed.window)) return usage;
      return used == arguments.size() ? parsed : usage;
    default: return usage;
  }
  // /s, /w and /a take no value: Windows' /a is followed by a window too, and ignored.
  if (parsed.mode == SaverArguments::Mode::kIgnored) return parsed;
  return arguments.size() == 1 && first.size() == 2 ? parsed : usage;
}

}  // namespace dnasaver
