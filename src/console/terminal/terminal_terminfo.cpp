#include "console/terminal/terminal_terminfo.h"

#include <string>

// curses and term.h define macros with common names; they come last and stay in the .cpp files.
#include <curses.h>
#include <term.h>

namespace dnasaver::terminal {

namespace {

bool Present(const char* text) { return text != nullptr && text != reinterpret_cast<char*>(-1); }

// tputs hands its output over a byte at a time, to a function without a context.
std::string* g_into = nullptr;
int Append(int byte) {
  g_into->push_back(static_cast<char>(byte));
  return byte;
}

// The text through tputs, which takes out the padding marks ($<5>) and pads as the
// entry asks; a text without them goes as it is.
std::string Padded(const char* text) {
  if (!Present(text)) return {};
  std::string out;
  if (std::string_view(text).find("$<") == std::string_view::npos) return text;
  g_into = &out;
  tputs(text, 1, Append);
  g_into = nullptr;
  return out;
}

}  // namespace

int LoadTerminfo(const char* term, int fd) {
  int error = 0;
  if (setupterm(term, fd, &error) == OK) return 1;
  return error == 1 ? 2 : error;
}

void UnloadTerminfo() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

int Number(const char* name) {
  const int number = tigetnum(name);
  return number < 0 ? -1 : number;
}

std::string String(const char* name) { return Padded(tigetstr(name)); }

std::string Raw(const char* name) {
  const char* text = tigetstr(name);
  return Present(text) ? std::string(text) : std::string();
}

std::string Expand(const std::string& format, int first, int second) {
  if (format.empty()) return {};
  return Padded(tiparm(format.c_str(), first, second));
}

std::string Parameterised(const char* name, int first, int second) {
  return Expand(Raw(name), first, second);
}

}  // namespace dnasaver::terminal
