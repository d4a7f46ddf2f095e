// The window's keys as the show knows them: the same key texts a terminal gives.
// Characters come from SDL's text events, in code page 437; Escape, Enter, Tab and
// Backspace, and the keys without a character code (character 0 and the PC's scan
// code), come from its key events.
#pragma once

#include <SDL.h>

#include <vector>

#include "console/devices.h"

namespace dnasaver {

struct WindowKey {
  enum class Kind {
    kText,              // nothing here: the key's character comes as a text event
    kKey,               // `key` is the key's text
    kToggleFullScreen,  // Alt+Enter: the window's own, never the show's
    kInterrupt,         // Ctrl+C: ends the program as the terminal's Ctrl+C does
  };
  Kind kind = Kind::kText;
  KeyText key;
  // A text event that follows this key press belongs to it and is dropped (Alt or
  // Ctrl with a letter gives its own key text, not the letter).
  bool drops_text = false;
};

// With `text_from_keys` (a driver that sends no text events) a key with a printable
// ASCII symbol and no Alt or Ctrl gives that character itself, a letter in capitals
// with Shift or Caps Lock, any other key nothing with Shift; the text event that may
// follow it all the same is dropped.
WindowKey KeyFromKeyDown(SDL_Keycode key, Uint16 modifiers, bool text_from_keys = false);

// The characters of a text event as keys; a character code page 437 lacks gives none.
void KeysFromText(const char* utf8, std::vector<KeyText>& out);

}  // namespace dnasaver
