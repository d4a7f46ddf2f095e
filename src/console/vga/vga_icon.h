// The program's icon, drawn as the window draws the screen: a few VGA text cells of
// base letters around D, N and A in the colours of the intro's large DNA.
#pragma once

#include "console/vga/vga_font.h"
#include "console/vga/vga_picture.h"

namespace dnasaver {

// The sizes the desktop gets, in pixels a side.
inline constexpr int kIconSizes[] = {48, 128};
// The sizes the web page's manifest names, for a browser that installs it.
inline constexpr int kWebIconSizes[] = {192, 512};

// A square picture `size` pixels a side (at least 48): the cells at a whole number of
// pixels each, centred on black.
RgbPicture DrawIcon(int size, const VgaFont& font);

}  // namespace dnasaver
