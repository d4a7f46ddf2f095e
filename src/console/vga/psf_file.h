// Reading a PC screen font file, gzip-compressed or plain, into a VgaFont: at build
// time for the built-in font (tools/font_source.cpp), and for the tests and the
// pictures' tool. The program itself reads no font file.
#pragma once

#include <cstddef>
#include <string>

#include "console/vga/vga_font.h"

namespace dnasaver {

// The most a font file may hold, compressed and uncompressed alike: Debian's largest
// console font is about half of it.
inline constexpr std::size_t kMaxFontFileBytes = 64 * 1024;

// Reads only a regular file, without ever blocking on what stands in its place (a
// FIFO, a device), and at most kMaxFontFileBytes of it either way. Throws FontError,
// with the system's reason where it has one, when the file cannot be read or is not
// an 8x16 PSF font.
VgaFont LoadFontFile(const std::string& path);

}  // namespace dnasaver
