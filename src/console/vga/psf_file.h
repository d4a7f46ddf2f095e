// Reading a PC screen font file, gzip-compressed or plain, into a VgaFont: at build
// time for the built-in font (tools/font_source.cpp), and for the tests and the
// pictures' tool. The program itself reads no font file.
#pragma once

#include <string>

#include "console/vga/vga_font.h"

namespace dnasaver {

// Throws FontError when the file cannot be read or is not an 8x16 PSF font.
VgaFont LoadFontFile(const std::string& path);

}  // namespace dnasaver
