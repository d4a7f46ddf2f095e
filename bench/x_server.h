// The X server of a display, for the benchmarks that count its CPU: the process named
// Xvfb (or X, Xorg) with the display's name (":N") among its arguments.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// `display` as DISPLAY gives it ("HOST:N.S"); 0 when no such process is found.
inline pid_t XServerOf(const std::string& display) {
  const auto colon = display.find(':');
  if (colon == std::string::npos) return 0;
  std::string name = display.substr(colon);
  if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (std::string arg; std::getline(file, arg, '\0');) args.push_back(arg);
    if (args.empty()) continue;
    const std::string program = args[0].substr(args[0].rfind('/') + 1);
    if (program != "Xvfb" && program != "Xorg" && program != "X") continue;
    if (std::find(args.begin() + 1, args.end(), name) != args.end()) found = pid;
  }
  closedir(proc);
  return found;
}
