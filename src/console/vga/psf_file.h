// Reading a PC screen font file, gzip-compressed or plain, into a VgaFont.
#pragma once

#include <cstddef>
#include <string>

#include "console/vga/vga_font.h"

namespace dnasaver {

// VGA-style, with true double-line box characters: most of its neighbours draw the
// double lines of the credits box as single ones.
inline constexpr const char* kDefaultFontPath = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";

// The most a font file may hold, compressed and uncompressed alike: Debian's largest
// console font is about half of it.
inline constexpr std::size_t kMaxFontFileBytes = 64 * 1024;

// Reads only a regular file, without ever blocking on what stands in its place (a
// FIFO, a device), and at most kMaxFontFileBytes of it either way. Throws FontError,
// with the system's reason where it has one, when the file cannot be read or is not
// an 8x16 PSF font.
VgaFont LoadFontFile(const std::string& path);

}  // namespace dnasaver
