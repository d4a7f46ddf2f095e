/*
 * Tries to fill each gap in descriptors 0 to 2, lowest first.
 */
#include "console/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dnasaver {

unsigned OpenStandardStreams() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Set even if the open fails; 0 and 2 closed give 5.
    closed |= 1u << fd;
    // The lowest free descriptor: this one.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Differs if an earlier open failed, leaving a lower descriptor free.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return closed;
}

}  // namespace dnasaver
