// Start-up, the intro screen and the menu: everything before a display mode takes over.
#pragma once

#include <array>
#include <string_view>

#include "show/show_state.h"

namespace dnasaver {

struct MenuEntry {
  char key;
  int row;
  std::string_view text;
};

// Every entry stands at column 3, in colour 3 on 0.
inline constexpr std::array<MenuEntry, 6> MenuEntries = {{
    {'A', 3, "A. Version 1 (fast)"},
    {'B', 4, "B. Version 2 (random)"},
    {'C', 5, "C. Version 3 (sound)"},
    {'D', 6, "D. Version 4 (fast + full names)"},
    {'E', 7, "E. Version 5 (sleep + full names)"},
    {'F', 8, "F. Quentarbloom"},
}};

struct BlockLetterWrite {
  int colour;
  int row;
  int column;
  std::string_view text;
};

// The 31 writes that draw D, N and A over the intro fill, in the order they are made.
// The D's right side stands at column 35, one column clear of its bars: that gap is the look.
// clang-format off
inline constexpr std::array<BlockLetterWrite, 31> BlockLetters = {{
    // colour, row, column, text
    { 1,  6, 30, "DDDD"},
    { 1,  7, 30, "D"},
    { 1,  8, 30, "D"},
    { 1,  9, 30, "D"},
    { 1, 10, 30, "DDDD"},
    { 1,  7, 35, "D"},
    { 1,  8, 35, "D"},
    { 1,  9, 35, "D"},
    { 4,  6, 37, "N"},
    { 4,  7, 37, "N"},
    { 4,  8, 37, "N"},
    { 4,  9, 37, "N"},
    { 4, 10, 37, "N"},
    { 4,  6, 38, "N"},
    { 4,  7, 39, "N"},
    { 4,  8, 40, "N"},
    { 4,  9, 41, "N"},
    { 4, 10, 42, "N"},
    { 4,  6, 43, "N"},
    { 4,  7, 43, "N"},
    { 4,  8, 43, "N"},
    { 4,  9, 43, "N"},
    { 4, 10, 43, "N"},
    {10,  6, 46, "AAA"},
    {10,  7, 45, "A"},
    {10,  8, 45, "AAAAA"},
    {10,  9, 45, "A"},
    {10, 10, 45, "A"},
    {10,  7, 49, "A"},
    {10,  9, 49, "A"},
    {10, 10, 49, "A"},
}};
// clang-format on

inline constexpr std::string_view kTitleLine = "THE HELIXOMARVENTIS!";

void IntroScreen(ShowState& show);
// Returns once a key A to F (either case) was read, with MenuChoice set. A preset
// choice (a letter A to F in either case, 0 for none) is taken as if it were the first
// key read: the menu is drawn and then chooses at once, leaving the key queue as it is.
void Menu(ShowState& show, char preset = 0);
// Seeding, intro, the five-second hold and the menu.
void StartUp(ShowState& show, char preset = 0);
// The whole run: seeding, intro, hold, menu and the chosen mode. Never returns;
// the mode ends the program through EndProgram.
[[noreturn]] void RunShow(ShowState& show, char preset = 0);

}  // namespace dnasaver
