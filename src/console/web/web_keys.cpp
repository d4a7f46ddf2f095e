#include "console/web/web_keys.h"

#include <array>
#include <utility>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace dnasaver {

namespace {

using namespace pc_keys;

// The named keys without a character code, by their KeyboardEvent.key names. The
// keypad's keys without Num Lock are named as the cursor keys they then are.
constexpr std::array<std::pair<std::string_view, unsigned char>, 20> kScans = {{
    {"ArrowUp", kUp},     {"ArrowDown", kDown},     {"ArrowLeft", kLeft},
    {"ArrowRight", kRight}, {"Home", kHome},         {"End", kEnd},
    {"PageUp", kPageUp},  {"PageDown", kPageDown},  {"Insert", kInsert},
    {"Delete", kDelete},  {"Clear", kCentre},       {"F1", kF1},
    {"F2", kF1 + 1},      {"F3", kF1 + 2},          {"F4", kF1 + 3},
    {"F6", kF1 + 5},      {"F7", kF1 + 6},          {"F8", kF1 + 7},
    {"F9", kF1 + 8},      {"F10", kF1 + 9},
}};

// One code point in UTF-8, or -1 when `text` is not exactly one.
long OneCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
  if (length == 0 || text.size() != length) return -1;
  long code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    code = code << 6 | (next & 0x3F);
  }
  return code;
}

}  // namespace

std::optional<KeyText> KeyFromBrowser(std::string_view key, unsigned modifiers) {
  // Ctrl, Alt and Meta with any key are the browser's and the desktop's shortcuts.
  if ((modifiers & (kWebCtrl | kWebAlt | kWebMeta)) != 0) return std::nullopt;
  if (key == "Escape") return kEscape;
  if (key == "Enter") return KeyText::Char(13);
  if (key == "Backspace") return KeyText::Char(8);
  if (key == "Tab")
    return (modifiers & kWebShift) != 0 ? KeyText::Extended(kBackTab) : KeyText::Char(9);
  // F5 reloads, F11 is full screen and F12 the developer tools: the browser keeps them.
  for (const auto& [name, scan] : kScans) {
    if (name == key) return KeyText::Extended(scan);
  }
  const long code = OneCodePoint(key);
  if (code < 0x20 || code == 0x7F) return std::nullopt;  // named keys, controls
  const int character = code < 0x80 ? static_cast<int>(code) : UnicodeToCp437(static_cast<char32_t>(code));
  if (character <= 0) return std::nullopt;
  return KeyText::Char(static_cast<unsigned char>(character));
}

}  // namespace dnasaver
