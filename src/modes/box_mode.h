// Mode F: the credits box, drawn at a random place in a random colour every two seconds.
#pragma once

#include <array>
#include <string_view>

#include "show/show_state.h"

namespace dnasaver {

// Eight rows of 25 code page 437 characters: a double-line frame around the
// title and five lines of credits, each centred in the 23 cells between the bars.
// clang-format off
inline constexpr std::array<std::string_view, 8> CreditsBox = {{
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA     QUENTARBLOOMS     \xBA",
    "\xBA   A DNA screensaver   \xBA",
    "\xBA  for text terminals   \xBA",
    "\xBA by the dnasaver team  \xBA",
    "\xBA Free to use and share \xBA",
    "\xBA Notes: see the README \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
}};
// clang-format on

// One box: draws until neither column nor row is 0, then writes the eight rows.
void DrawCreditsBox(ShowState& show);

[[noreturn]] void BoxMode(ShowState& show);

}  // namespace dnasaver
