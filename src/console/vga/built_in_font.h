// The font the program draws its characters in, compiled in: the build takes its
// glyphs from the console font FullGreek-VGA16 (Debian's console-setup-linux), so no
// font file is read at run time. Its double-line box characters are true double lines,
// which most of its neighbours draw as single ones.
#pragma once

#include "console/vga/vga_font.h"

namespace dnasaver {

const VgaFont& BuiltInFont();

}  // namespace dnasaver
