// The console font built into the page, which has no font file to read: the glyphs
// of FullGreek-VGA16 from Debian's console-setup-linux, turned into a table when the
// page is built.
#pragma once

#include "console/vga/vga_font.h"

namespace dnasaver {

const VgaFont& WebFont();

}  // namespace dnasaver
