// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <cstdint>

namespace dnasaver {

// The Unicode code point of a code page 437 character (32 to 255 are the printable ones).
char32_t Cp437ToUnicode(std::uint8_t character);
// The code page 437 character for a code point, or -1 if it has none.
int UnicodeToCp437(char32_t code_point);

}  // namespace dnasaver
