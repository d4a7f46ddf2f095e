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
  if (S_ISREG(about.st_mode) || S_ISBLK(about.st_mode)) return fd;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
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
    poll(&room, 1, static_cast<int>(left / 1'000'000) + 1);
  }
}

namespace {

// Writes all of it, however many calls it takes; `wait_for_room` is how a full
// descriptor is waited out.
void WriteAllWaiting(int fd, const char* data, std::size_t length, void (*wait_for_room)(int fd)) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      wait_for_room(fd);
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

void PollForRoom(int fd) {
  pollfd room{fd, POLLOUT, 0};
  poll(&room, 1, -1);
}

void PauseForRoom(int) {
  const timespec pause{0, kRetryNs};
  nanosleep(&pause, nullptr);
}

}  // namespace

void WriteAll(int fd, const char* data, std::size_t length) {
  WriteAllWaiting(fd, data, length, PollForRoom);
}

bool WriteWhileRoom(int fd, const char* data, std::size_t length) {
  while (fd >= 0 && length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
    } else if (written == 0 || errno != EINTR) {
      return false;
    }
  }
  return length == 0;
}

void WriteAllRetrying(int fd, const char* data, std::size_t length) {
  WriteAllWaiting(fd, data, length, PauseForRoom);
}

}  // namespace dnasaver::terminal
