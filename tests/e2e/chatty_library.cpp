// Loaded into dnasaver by the end-to-end tests (LD_PRELOAD): a library that keeps
// talking on stderr while the program holds stderr back (in its memory file), as some
// sound and driver libraries do. Its lines are numbered, so that a lost piece of what
// stderr held shows as a gap.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void* Talk(void*) {
  char line[64];
  char target[64];
  for (unsigned n = 1;;) {
    const ssize_t size = readlink("/proc/self/fd/2", target, sizeof target - 1);
    if (size > 0 && std::strncmp(target, "/memfd:", 7) == 0) {
      const int length = std::snprintf(line, sizeof line, "chatty library, line %u\n", n++);
      [[maybe_unused]] const auto written =
          write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    }
    timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
  return nullptr;
}

__attribute__((constructor)) void StartTalking() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, Talk, nullptr) == 0) pthread_detach(thread);
}

}  // namespace
