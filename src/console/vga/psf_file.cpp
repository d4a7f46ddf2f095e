#include "console/vga/psf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace dnasaver {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw FontError("cannot read the font " + path + ": " + why);
}

// The file's bytes, uncompressed, read through a descriptor that never blocks.
std::vector<std::uint8_t> ReadBounded(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail(path, std::strerror(errno));
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    Fail(path, std::strerror(error));
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    Fail(path, "not a regular file");
  }
  if (static_cast<std::uint64_t>(status.st_size) > kMaxFontFileBytes) {
    close(fd);
    Fail(path, "larger than 64 KiB");
  }
  // gzread reads a plain file just as well, so both kinds of font file load the same way.
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzdopen(fd, "rb"), gzclose);
  if (!file) {
    close(fd);
    Fail(path, "out of memory");
  }
  std::vector<std::uint8_t> data(kMaxFontFileBytes + 1);
  std::size_t have = 0;
  // One byte past the limit tells a file at the limit from a larger one.
  while (have < data.size()) {
    const int got = gzread(file.get(), data.data() + have, static_cast<unsigned>(data.size() - have));
    if (got < 0) {
      int code = Z_OK;
      const char* message = gzerror(file.get(), &code);
      Fail(path, code == Z_ERRNO ? std::strerror(errno) : message);
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > kMaxFontFileBytes) Fail(path, "larger than 64 KiB uncompressed");
  data.resize(have);
  return data;
}

}  // namespace

VgaFont LoadFontFile(const std::string& path) {
  const std::vector<std::uint8_t> data = ReadBounded(path);
  try {
    return VgaFont::FromPsf(data);
  } catch (const FontError& error) {
    throw FontError(path + ": " + error.what());
  }
}

}  // namespace dnasaver
