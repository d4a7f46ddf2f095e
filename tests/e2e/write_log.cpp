// Loaded into dnasaver by the slow-terminal test (LD_PRELOAD): every write to a
// terminal is noted in the file WRITE_LOG names, one line each: the time on the
// monotonic clock in nanoseconds, the bytes asked to be written, and those taken
// (-1 when none: the terminal had no room).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

int LogFd() {
  const char* path = std::getenv("WRITE_LOG");
  return path == nullptr ? -1 : open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t length) {
  static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static const int log = LogFd();
  const ssize_t taken = real(fd, data, length);
  const int error = errno;
  if (log >= 0 && fd != log && isatty(fd)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    const int size = std::snprintf(line, sizeof line, "%lld %zu %zd\n",
                                   static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec,
                                   length, taken);
    if (size > 0) real(log, line, static_cast<size_t>(size));
  }
  errno = error;
  return taken;
}
