#include "console/vga/psf_file.h"

#include <zlib.h>

#include <memory>
#include <vector>

namespace dnasaver {

VgaFont LoadFontFile(const std::string& path) {
  // gzread reads a plain file just as well, so both kinds of font file load the same way.
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
  if (!file) throw FontError("cannot open the font " + path);
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[16384];
  int got;
  while ((got = gzread(file.get(), buffer, sizeof buffer)) > 0)
    data.insert(data.end(), buffer, buffer + got);
  if (got < 0) throw FontError("cannot read the font " + path);
  try {
    return VgaFont::FromPsf(data);
  } catch (const FontError& error) {
    throw FontError(path + ": " + error.what());
  }
}

}  // namespace dnasaver
