// The page's keys as the show knows them: a browser's keydown event, named by its
// `key` value and modifiers, gives the same PC key texts as the other consoles.
// Keys the browser keeps for itself (reload, close, full screen, developer tools,
// anything with Ctrl, Alt or Meta) give nothing, so the page leaves them alone.
#pragma once

#include <optional>
#include <string_view>

#include "console/devices.h"

namespace dnasaver {

// Bits of the modifiers argument, as the event's flags are set.
inline constexpr unsigned kWebShift = 1, kWebCtrl = 2, kWebAlt = 4, kWebMeta = 8;

// The key text for a keydown of `key` (KeyboardEvent.key, UTF-8), or nothing when the
// show is not given the key.
std::optional<KeyText> KeyFromBrowser(std::string_view key, unsigned modifiers);

}  // namespace dnasaver
