#include "console/terminal/process_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dnasaver::terminal {

namespace {

struct ProcessIds {
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

// The parent, process group and session of `pid`, from /proc; false once it is gone.
bool ReadIds(pid_t pid, ProcessIds& ids) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t count = read(fd, text, sizeof text - 1);
  close(fd);
  if (count <= 0) return false;
  text[count] = '\0';
  // The command name, in parentheses, may hold anything: the fields follow its last ')'.
  const char* after_name = std::strrchr(text, ')');
  int parent = 0;
  int group = 0;
  int session = 0;
  if (after_name == nullptr ||
      std::sscanf(after_name + 1, " %*c %d %d %d", &parent, &group, &session) != 3) {
    return false;
  }
  ids = {parent, group, session};
  return true;
}

}  // namespace

bool ProcessGroupOrphaned() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  auto continues_group = [&](const ProcessIds& parent) {
    return parent.group != group && parent.session == session;
  };
  // Mostly the program's own parent is the shell that would continue it.
  ProcessIds parent;
  if (ReadIds(getppid(), parent) && continues_group(parent)) return false;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool orphaned = true;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    ProcessIds member;
    if (!ReadIds(static_cast<pid_t>(pid), member) || member.group != group) continue;
    if (ReadIds(member.parent, parent) && continues_group(parent)) {
      orphaned = false;
      break;
    }
  }
  closedir(proc);
  return orphaned;
}

}  // namespace dnasaver::terminal
