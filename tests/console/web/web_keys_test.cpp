#include "console/web/web_keys.h"

#include <gtest/gtest.h>

#include "console/pc_keys.h"

namespace dnasaver {
namespace {

using namespace pc_keys;

struct KeyCase {
  const char* name;
  const char* key;  // KeyboardEvent.key, UTF-8
  unsigned modifiers;
  std::optional<KeyText> expected;
};

class WebKeysTest : public testing::TestWithParam<KeyCase> {};

TEST_P(WebKeysTest, GivesThePcKeyText) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(KeyFromBrowser(c.key, c.modifiers), c.expected);
}

const KeyCase kKeyCases[] = {
    // Characters, as typed, in code page 437.
    {"letter", "d", 0, KeyText::Char('d')},
    {"capital", "D", kWebShift, KeyText::Char('D')},
    {"space", " ", 0, KeyText::Char(' ')},
    {"accented", "\xC3\xA9", 0, KeyText::Char(130)},  // e acute
    {"greek", "\xCE\xB1", 0, KeyText::Char(224)},     // alpha
    {"no_cp437", "\xE2\x82\xAC", 0, std::nullopt},    // the euro sign
    // The keys with a character code.
    {"escape", "Escape", 0, kEscape},
    {"enter", "Enter", 0, KeyText::Char(13)},
    {"backspace", "Backspace", 0, KeyText::Char(8)},
    {"tab", "Tab", 0, KeyText::Char(9)},
    {"back_tab", "Tab", kWebShift, KeyText::Extended(kBackTab)},
    // Cursor, editing and function keys: character 0 and the scan code.
    {"up", "ArrowUp", 0, KeyText::Extended(kUp)},
    {"right", "ArrowRight", kWebShift, KeyText::Extended(kRight)},
    {"page_down", "PageDown", 0, KeyText::Extended(kPageDown)},
    {"delete", "Delete", 0, KeyText::Extended(kDelete)},
    {"keypad_centre", "Clear", 0, KeyText::Extended(kCentre)},
    {"f1", "F1", 0, KeyText::Extended(kF1)},
    {"f4", "F4", 0, KeyText::Extended(kF1 + 3)},
    {"f10", "F10", 0, KeyText::Extended(kF1 + 9)},
    // The browser's own: reload, full screen, developer tools, and every shortcut.
    {"f5_reloads", "F5", 0, std::nullopt},
    {"f11_full_screen", "F11", 0, std::nullopt},
    {"f12_tools", "F12", 0, std::nullopt},
    {"ctrl_r", "r", kWebCtrl, std::nullopt},
    {"ctrl_shift_i", "I", kWebCtrl | kWebShift, std::nullopt},
    {"alt_letter", "d", kWebAlt, std::nullopt},
    {"meta_escape", "Escape", kWebMeta, std::nullopt},
    // Keys with no text of their own.
    {"shift_alone", "Shift", kWebShift, std::nullopt},
    {"dead_key", "Dead", 0, std::nullopt},
    {"unidentified", "Unidentified", 0, std::nullopt},
    {"two_characters", "ab", 0, std::nullopt},
    {"cut_utf8", "\xC3", 0, std::nullopt},
    {"empty", "", 0, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Keys, WebKeysTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dnasaver
