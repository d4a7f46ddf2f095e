// The window's keys give the same key texts as the terminal's.
#include "console/window/window_keys.h"

#include <gtest/gtest.h>

#include "console/pc_keys.h"

namespace dnasaver {
namespace {

using Kind = WindowKey::Kind;

TEST(WindowKeys, KeyPressesGiveTheTerminalsKeyTexts) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    Kind kind;
    KeyText text;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, Kind::kKey, KeyText::Char(27)},
      {SDLK_RETURN, KMOD_NONE, Kind::kKey, KeyText::Char(13)},
      {SDLK_KP_ENTER, KMOD_NUM, Kind::kKey, KeyText::Char(13)},
      {SDLK_BACKSPACE, KMOD_NONE, Kind::kKey, KeyText::Char(8)},
      {SDLK_TAB, KMOD_NONE, Kind::kKey, KeyText::Char(9)},
      {SDLK_TAB, KMOD_LSHIFT, Kind::kKey, KeyText::Extended(pc_keys::kBackTab)},
      {SDLK_UP, KMOD_NONE, Kind::kKey, KeyText::Extended(72)},
      {SDLK_DOWN, KMOD_NONE, Kind::kKey, KeyText::Extended(80)},
      {SDLK_LEFT, KMOD_NONE, Kind::kKey, KeyText::Extended(75)},
      {SDLK_RIGHT, KMOD_NONE, Kind::kKey, KeyText::Extended(77)},
      {SDLK_HOME, KMOD_NONE, Kind::kKey, KeyText::Extended(71)},
      {SDLK_END, KMOD_NONE, Kind::kKey, KeyText::Extended(79)},
      {SDLK_PAGEUP, KMOD_NONE, Kind::kKey, KeyText::Extended(73)},
      {SDLK_PAGEDOWN, KMOD_NONE, Kind::kKey, KeyText::Extended(81)},
      {SDLK_INSERT, KMOD_NONE, Kind::kKey, KeyText::Extended(82)},
      {SDLK_DELETE, KMOD_NONE, Kind::kKey, KeyText::Extended(83)},
      {SDLK_F1, KMOD_NONE, Kind::kKey, KeyText::Extended(59)},
      {SDLK_F10, KMOD_NONE, Kind::kKey, KeyText::Extended(68)},
      {SDLK_F11, KMOD_NONE, Kind::kKey, KeyText::Extended(133)},
      {SDLK_F12, KMOD_NONE, Kind::kKey, KeyText::Extended(134)},
      {SDLK_KP_5, KMOD_NONE, Kind::kKey, KeyText::Extended(76)},  // no Num Lock: the centre key
      {SDLK_KP_8, KMOD_NONE, Kind::kKey, KeyText::Extended(72)},
      {SDLK_KP_8, KMOD_NUM, Kind::kText, KeyText{}},  // Num Lock: the digit comes as text
      {SDLK_a, KMOD_NONE, Kind::kText, KeyText{}},
      {SDLK_a, KMOD_LSHIFT, Kind::kText, KeyText{}},
      {SDLK_q, KMOD_RALT, Kind::kText, KeyText{}},  // AltGr types a character
      {SDLK_x, KMOD_LALT, Kind::kKey, KeyText::Extended(45)},
      {SDLK_x, KMOD_LALT | KMOD_LSHIFT, Kind::kKey, KeyText::Extended(45)},
      // Alt with the other keys, as the PC's enhanced keyboard gives them.
      {SDLK_1, KMOD_LALT, Kind::kKey, KeyText::Extended(120)},
      {SDLK_0, KMOD_LALT, Kind::kKey, KeyText::Extended(129)},
      {SDLK_PERIOD, KMOD_LALT, Kind::kKey, KeyText::Extended(52)},
      {SDLK_SLASH, KMOD_LALT, Kind::kKey, KeyText::Extended(53)},
      {SDLK_RIGHTBRACKET, KMOD_LALT, Kind::kKey, KeyText::Extended(27)},
      {SDLK_TAB, KMOD_LALT, Kind::kKey, KeyText::Extended(165)},
      {SDLK_BACKSPACE, KMOD_LALT, Kind::kKey, KeyText::Extended(14)},
      {SDLK_SPACE, KMOD_LALT, Kind::kText, KeyText{}},  // Alt+Space is a plain space
      {SDLK_1, KMOD_RALT, Kind::kText, KeyText{}},      // AltGr types a character
      {SDLK_1, KMOD_LALT | KMOD_LCTRL, Kind::kText, KeyText{}},
      {SDLK_a, KMOD_LCTRL, Kind::kKey, KeyText::Char(1)},
      {SDLK_s, KMOD_RCTRL, Kind::kKey, KeyText::Char(19)},
      {SDLK_c, KMOD_LCTRL, Kind::kInterrupt, KeyText{}},
      {SDLK_RETURN, KMOD_LALT, Kind::kToggleFullScreen, KeyText{}},
      {SDLK_RETURN, KMOD_RALT, Kind::kToggleFullScreen, KeyText{}},
      {SDLK_LSHIFT, KMOD_LSHIFT, Kind::kText, KeyText{}},  // a modifier alone is no key
  };
  for (const Case& c : cases) {
    const WindowKey key = KeyFromKeyDown(c.key, c.modifiers);
    EXPECT_EQ(key.kind, c.kind) << "key " << c.key << " modifiers " << c.modifiers;
    EXPECT_EQ(key.key, c.text) << "key " << c.key << " modifiers " << c.modifiers;
  }
  // Where the driver sends no text, the keys that would have sent some give their
  // characters; every other key gives what it gives with text events.
  for (const Case& c : cases) {
    const WindowKey key = KeyFromKeyDown(c.key, c.modifiers, true);
    if (c.kind == Kind::kText) continue;
    EXPECT_EQ(key.kind, c.kind) << "without text: key " << c.key << " modifiers " << c.modifiers;
    EXPECT_EQ(key.key, c.text) << "without text: key " << c.key << " modifiers " << c.modifiers;
  }
  const Case without_text[] = {
      {SDLK_d, KMOD_NONE, Kind::kKey, KeyText::Char('d')},
      {SDLK_d, KMOD_LSHIFT, Kind::kKey, KeyText::Char('D')},
      {SDLK_d, KMOD_CAPS, Kind::kKey, KeyText::Char('D')},
      {SDLK_d, KMOD_CAPS | KMOD_RSHIFT, Kind::kKey, KeyText::Char('d')},
      {SDLK_SPACE, KMOD_NONE, Kind::kKey, KeyText::Char(' ')},
      {SDLK_1, KMOD_NONE, Kind::kKey, KeyText::Char('1')},
      {SDLK_KP_8, KMOD_NUM, Kind::kText, KeyText{}},  // the keypad's symbols are no ASCII
      {SDLK_1, KMOD_LSHIFT, Kind::kText, KeyText{}},  // '!' on one layout, '+' on another
      {SDLK_q, KMOD_RALT, Kind::kText, KeyText{}},    // AltGr: the layout's character
      {SDLK_LSHIFT, KMOD_LSHIFT, Kind::kText, KeyText{}},
  };
  for (const Case& c : without_text) {
    const WindowKey key = KeyFromKeyDown(c.key, c.modifiers, true);
    EXPECT_EQ(key.kind, c.kind) << "without text: key " << c.key << " modifiers " << c.modifiers;
    EXPECT_EQ(key.key, c.text) << "without text: key " << c.key << " modifiers " << c.modifiers;
    // A text event all the same would type the character twice.
    if (c.kind == Kind::kKey) {
      EXPECT_TRUE(key.drops_text) << "key " << c.key;
    }
  }
  // Alt or Ctrl with a letter is a key of its own: the letter's text event is dropped.
  EXPECT_TRUE(KeyFromKeyDown(SDLK_x, KMOD_LALT).drops_text);
  EXPECT_TRUE(KeyFromKeyDown(SDLK_1, KMOD_LALT).drops_text);
  EXPECT_TRUE(KeyFromKeyDown(SDLK_a, KMOD_LCTRL).drops_text);
  EXPECT_FALSE(KeyFromKeyDown(SDLK_UP, KMOD_NONE).drops_text);
}

TEST(WindowKeys, TextBecomesCodePage437Characters) {
  struct Case {
    const char* utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"a", "a"},
      {"Az9 ~", "Az9 ~"},
      {"\xC3\xA9", "\x82"},      // é
      {"\xE2\x96\x91", "\xB0"},  // light shade
      {"\xE2\x82\xAC", ""},      // the euro sign: none in code page 437
      {"a\xC3\xA9"
       "b",
       "a\x82"
       "b"},
      {"\xC3", ""},  // cut short
      {"\x1B", ""},  // control characters come as key presses, not text
  };
  for (const Case& c : cases) {
    std::vector<KeyText> keys;
    KeysFromText(c.utf8, keys);
    std::string got;
    for (const KeyText key : keys) got += key.str();
    EXPECT_EQ(got, c.expected) << c.utf8;
  }
}

}  // namespace
}  // namespace dnasaver
