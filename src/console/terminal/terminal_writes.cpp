/*
 * Writes bytes to descriptors that may refuse them, each loop moving past what a write took so
 * that a partial write carries on where it stopped. The loops differ when there is no room: they
 * wait in poll, give up at once, or sleep briefly and try again. Deadlines are absolute
 * MonotonicNs times, checked only between writes, so a descriptor that blocks could overrun one.
 */
#include "console/terminal/terminal_writes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "console/monotonic_clock.h"

namespace dnasaver::terminal {

int OpenForBoundedWrites(int fd) {
  struct stat about {};
  if (fd < 0 || fstat(fd, &about) != 0) return -1;
  // The result may be `fd` itself, so a caller compares the two before closing it.
  if (S_ISREG(about.st_mode) || S_ISBLK(about.st_mode)) return fd;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  // For a terminal, ttyname_r replaces the /proc path with the device's own name; a pipe keeps the
  // /proc path.
  if (S_ISCHR(about.st_mode) && isatty(fd) && ttyname_r(fd, path, sizeof path) != 0) return -1;
  if (!S_ISCHR(about.st_mode) && !S_ISFIFO(about.st_mode)) return -1;
  return open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

void WriteBounded(int fd, const char* data, std::size_t length, std::int64_t deadline_ns) {
  while (fd >= 0 && length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno != EINTR && errno != EAGAIN) return;
    const std::int64_t left = deadline_ns - MonotonicNs();
    if (left <= 0) return;
    pollfd room{fd, POLLOUT, 0};
    // Rounded up: with 0.4 ms left the division gives 0, and poll(0) would spin instead of waiting
    // 1 ms.
    poll(&room, 1, static_cast<int>(left / 1'000'000) + 1);
  }
}

namespace {

// Writes all of it, however many calls it takes, waiting for room in poll.
void WriteAllWaiting(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd room{fd, POLLOUT, 0};
      poll(&room, 1, -1);
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace

void WriteAll(int fd, const char* data, std::size_t length) {
  WriteAllWaiting(fd, data, length);
}

bool WriteWhileRoom(int fd, const char* data, std::size_t length) {
  while (fd >= 0 && length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
    } else if (written == 0 || errno != EINTR) {
      // EAGAIN ends it here too; the caller is not told how much went.
      return false;
    }
  }
  return length == 0;
}

bool WriteAllRetrying(int fd, const char* data, std::size_t length, std::int64_t deadline_ns) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    const std::int64_t left = deadline_ns - MonotonicNs();
    if (written == 0 || errno != EAGAIN || left <= 0) return false;
    // With 2 ms left it sleeps 2 ms, not 5, then makes one last try.
    const std::int64_t pause_ns = left < kRetryNs ? left : kRetryNs;
    const timespec pause{0, static_cast<long>(pause_ns)};
    nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace dnasaver::terminal
