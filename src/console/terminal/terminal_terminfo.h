// The terminfo entry of the terminal, through ncurses' terminfo layer only: no
// curses screen is made. Everything sent to the terminal is made from these strings.
#pragma once

#include <string>

namespace dnasaver::terminal {

// Loads the entry for `term` (null: $TERM) for the terminal on `fd`. Returns 1 when
// loaded, 0 for an unknown type, -1 without a terminfo database, 2 for a hardcopy
// terminal.
int LoadTerminfo(const char* term, int fd);
// Frees what LoadTerminfo took; the entry's strings are gone then.
void UnloadTerminfo();

bool Flag(const char* name);
int Number(const char* name);  // -1 when absent
// A string capability with its padding dealt with as the entry says; empty when absent.
std::string String(const char* name);
// A parameterised string capability with its parameters filled in; empty when absent.
std::string Parameterised(const char* name, int first, int second = 0);
// A capability's own text, unexpanded; empty when absent.
std::string Raw(const char* name);
// Fills in the parameters of a format written as terminfo writes them.
std::string Expand(const std::string& format, int first, int second = 0);

}  // namespace dnasaver::terminal
