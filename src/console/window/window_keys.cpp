#include "console/window/window_keys.h"

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace dnasaver {

namespace {

using namespace pc_keys;

WindowKey Key(KeyText key, bool drops_text = false) {
  return {WindowKey::Kind::kKey, key, drops_text};
}
WindowKey Scan(unsigned char scan) { return Key(KeyText::Extended(scan)); }

// The keypad's digits without Num Lock are its cursor and editing keys.
int KeypadScan(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_1: return kEnd;
    case SDLK_KP_2: return kDown;
    case SDLK_KP_3: return kPageDown;
    case SDLK_KP_4: return kLeft;
    case SDLK_KP_5: return kCentre;
    case SDLK_KP_6: return kRight;
    case SDLK_KP_7: return kHome;
    case SDLK_KP_8: return kUp;
    case SDLK_KP_9: return kPageUp;
    case SDLK_KP_0: return kInsert;
    case SDLK_KP_PERIOD: return kDelete;
    default: return -1;
  }
}

}  // namespace

WindowKey KeyFromKeyDown(SDL_Keycode key, Uint16 modifiers, bool text_from_keys) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // Left Alt only: the right one is AltGr on many layouts, which types characters.
  // Alt with a key is that key's extended key, as in a terminal; its text is dropped.
  const bool left_alt = (modifiers & KMOD_LALT) != 0 && !ctrl;
  if (left_alt && (key == SDLK_BACKSPACE || key == SDLK_TAB || (key >= ' ' && key < 0x7f))) {
    const unsigned char scan = AltScan(key == SDLK_BACKSPACE ? '\b' : static_cast<unsigned char>(key));
    if (scan != 0) return Key(KeyText::Extended(scan), true);
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return {WindowKey::Kind::kToggleFullScreen, KeyText{}, true};
      return Key(KeyText::Char(13));
    case SDLK_ESCAPE: return Key(kEscape);
    case SDLK_BACKSPACE: return Key(KeyText::Char(8));
    case SDLK_TAB: return shift ? Scan(kBackTab) : Key(KeyText::Char(9));
    case SDLK_UP: return Scan(kUp);
    case SDLK_DOWN: return Scan(kDown);
    case SDLK_LEFT: return Scan(kLeft);
    case SDLK_RIGHT: return Scan(kRight);
    case SDLK_HOME: return Scan(kHome);
    case SDLK_END: return Scan(kEnd);
    case SDLK_PAGEUP: return Scan(kPageUp);
    case SDLK_PAGEDOWN: return Scan(kPageDown);
    case SDLK_INSERT: return Scan(kInsert);
    case SDLK_DELETE: return Scan(kDelete);
    case SDLK_F11: return Scan(kF11);
    case SDLK_F12: return Scan(kF12);
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10)
    return Scan(static_cast<unsigned char>(kF1 + (key - SDLK_F1)));
  if ((modifiers & KMOD_NUM) == 0) {
    if (const int scan = KeypadScan(key); scan >= 0) return Scan(static_cast<unsigned char>(scan));
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    const auto letter = static_cast<unsigned char>(key);
    if (ctrl && !alt) {
      if (letter == 'c') return {WindowKey::Kind::kInterrupt, KeyText{}, true};
      return Key(KeyText::Char(static_cast<unsigned char>(letter & 0x1F)), true);
    }
  }
  // What Shift or AltGr make of a key other than a letter is the layout's, which the
  // symbol does not tell: no character rather than a wrong one.
  const bool letter = key >= SDLK_a && key <= SDLK_z;
  if (text_from_keys && !alt && !ctrl && (letter || !shift) && key >= 0x20 && key < 0x7F) {
    auto character = static_cast<unsigned char>(key);
    if (letter && shift != ((modifiers & KMOD_CAPS) != 0))
      character = static_cast<unsigned char>(character - 'a' + 'A');
    return Key(KeyText::Char(character), true);
  }
  return {};
}

void KeysFromText(const char* utf8, std::vector<KeyText>& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    const unsigned char lead = *p;
    int length = lead < 0x80             ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0) {  // not a lead byte: SDL sends whole characters, so this is noise
      ++p;
      continue;
    }
    // The shift leaves the lead byte's payload bits: for 0xC3 0xA9 the mask is 0x1F, giving 3, and
    // the next byte makes it 3 << 6 | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    int i = 1;
    for (; i < length && (p[i] & 0xC0) == 0x80; ++i) code = code << 6 | (p[i] & 0x3F);
    // A sequence cut short stops at the byte that did not fit, which is read afresh as a lead. The
    // terminating zero is never a continuation byte, so the scan cannot pass it.
    p += i;
    if (i < length) continue;  // cut short
    if (code < 0x20 || code == 0x7F) continue;
    const int character = code < 0x80 ? static_cast<int>(code) : UnicodeToCp437(code);
    if (character > 0) out.push_back(KeyText::Char(static_cast<unsigned char>(character)));
  }
}

}  // namespace dnasaver
