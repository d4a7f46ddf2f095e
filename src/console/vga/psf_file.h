// Reading a PC screen font file, gzip-compressed or plain, into a VgaFont.
#pragma once

#include <string>

#include "console/vga/vga_font.h"

namespace dnasaver {

// VGA-style, with true double-line box characters: most of its neighbours draw the
// double lines of the credits box as single ones.
inline constexpr const char* kDefaultFontPath = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";

// Throws FontError when the file cannot be read or is not an 8x16 PSF font.
VgaFont LoadFontFile(const std::string& path);

}  // namespace dnasaver
