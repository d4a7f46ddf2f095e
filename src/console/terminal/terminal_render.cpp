#include "console/terminal/terminal_render.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/terminal/terminal_palette.h"
#include "console/terminal/terminal_state.h"

// curses and term.h define macros with common names; they come last and stay in the .cpp files.
#include <curses.h>
#include <term.h>

namespace dnasaver::terminal {

namespace {

// ---------------------------------------------------------------- colours

// Whether the terminfo entry offers 24-bit colour; the RGB capability comes as a
// flag, a number or a string, depending on who wrote the entry.
bool HasRgbCapability() {
  char name[] = "RGB";
  if (tigetflag(name) > 0) return true;
  if (tigetnum(name) > 0) return true;
  const char* text = tigetstr(name);
  return text != nullptr && text != reinterpret_cast<char*>(-1);
}

// Pairs are made as the show first uses them: a few dozen at most.
short PairFor(TerminalConsole::Impl& m, int foreground, int background) {
  if (m.depth == ColourDepth::kNone) return 0;
  short& pair = m.pairs[foreground][background];
  if (pair == 0 && m.next_pair < COLOR_PAIRS) {
    init_extended_pair(m.next_pair, TerminalColourFor(m.depth, foreground).number,
                       TerminalColourFor(m.depth, background).number);
    pair = m.next_pair++;
  }
  return pair;
}

// ---------------------------------------------------------------- layout

// The size curses is given is at most this: only the picture and a margin around it
// matter, and curses keeps several copies of every cell of its screen. A terminal
// beyond it has the picture centred within this much of it.
constexpr int kLargestRows = 1000;
constexpr int kLargestColumns = 1000;

// ---------------------------------------------------------------- drawing

// How a cell is drawn: its glyph, attributes and pair. A cell in its own background
// colour shows nothing, blinking or not: it is drawn as a plain space, so that no
// terminal turns blink into a bright background.
struct Look {
  unsigned char character;
  attr_t attributes;
  short pair;
};

Look LookOf(TerminalConsole::Impl& m, Cell cell) {
  if ((cell.foreground & 15) == cell.background) cell = Cell{' ', cell.background, cell.background};
  const int foreground = cell.foreground & 15;
  attr_t attributes = A_NORMAL;
  if (cell.foreground >= 16) attributes |= A_BLINK;
  if (m.depth == ColourDepth::kNone && foreground == 0) attributes |= A_INVIS;
  if (TerminalColourFor(m.depth, foreground).bold) attributes |= A_BOLD;
  return {cell.character, attributes, PairFor(m, foreground, cell.background)};
}

chtype NarrowGlyph(unsigned char character) {
  switch (character) {
    case 0xC9: return ACS_ULCORNER;
    case 0xBB: return ACS_URCORNER;
    case 0xC8: return ACS_LLCORNER;
    case 0xBC: return ACS_LRCORNER;
    case 0xCD: return ACS_HLINE;
    case 0xBA: return ACS_VLINE;
    default: return character >= 0x80 ? '?' : character;
  }
}

// Draws `count` cells from `cells` at y, x in one call: a frame of a flat-out show
// changes nearly every cell, and cell by cell curses spends most of its time on
// per-character work that a run does once.
void DrawRun(TerminalConsole::Impl& m, int y, int x, const Cell* cells, int count) {
  if (m.utf8) {
    cchar_t run[kColumns];
    for (int i = 0; i < count; ++i) {
      const Look look = LookOf(m, cells[i]);
      const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(look.character)), L'\0'};
      setcchar(&run[i], text, look.attributes, look.pair, nullptr);
    }
    mvadd_wchnstr(y, x, run, count);
    return;
  }
  chtype run[kColumns];
  for (int i = 0; i < count; ++i) {
    const Look look = LookOf(m, cells[i]);
    run[i] =
        NarrowGlyph(look.character) | look.attributes | static_cast<chtype>(COLOR_PAIR(look.pair));
  }
  mvaddchnstr(y, x, run, count);
}

void DrawTooSmall() {
  char second[64];
  std::snprintf(second, sizeof second, "this one is %dx%d", COLS, LINES);
  const std::string_view message[] = {"dnasaver needs a terminal of 80x24,", second};
  for (int i = 0; i < 2; ++i) {
    const int y = LINES / 2 - 1 + i;
    if (y < 0 || y >= LINES) continue;
    const int length = static_cast<int>(message[i].size());
    const int x = length < COLS ? (COLS - length) / 2 : 0;
    mvaddnstr(y, x, message[i].data(), COLS - x);
  }
}

}  // namespace

void StartColours(TerminalConsole::Impl& m) {
  if (has_colors()) start_color();
  m.depth = ColourDepthFor(has_colors(), COLORS, HasRgbCapability());
}

bool CappedSize(int& height, int& width) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  height = std::min<int>(size.ws_row, kLargestRows);
  width = std::min<int>(size.ws_col, kLargestColumns);
  return true;
}

Layout LayoutFor(int height, int width) {
  Layout layout;
  if (width < kColumns || height < kScrollRows) return layout;
  layout.fits = true;
  layout.rows = height >= kRows ? kRows : kScrollRows;
  layout.top = (height - layout.rows) / 2;
  layout.left = (width - kColumns) / 2;
  return layout;
}

void LeaveAlternateScreen() {
  doupdate();
  std::fflush(stdout);
  if (exit_ca_mode != nullptr) {
    putp(exit_ca_mode);
    // Leaving the alternate screen puts the cursor back where the shell had it;
    // curses believes it is at home, so make that true.
    if (clear_screen != nullptr) putp(clear_screen);
    std::fflush(stdout);
  }
  clearok(curscr, TRUE);
}

void FollowNewSize(TerminalConsole::Impl& m, bool continued) {
  if (continued) LeaveAlternateScreen();
  int height = 0;
  int width = 0;
  if (CappedSize(height, width) && resize_term(height, width) != OK) {
    m.curses_failed = true;
    throw std::runtime_error("cannot resize the screen to " + std::to_string(width) + "x" +
                             std::to_string(height));
  }
  clearok(curscr, TRUE);
  m.layout_changed = true;
}

void Render(TerminalConsole::Impl& m, const Screen& screen) {
  if (!m.layout_changed && screen.Version() == m.drawn_version) return;
  m.drawn_version = screen.Version();
  const Layout layout = LayoutFor(LINES, COLS);
  const bool fresh = m.layout_changed;
  if (fresh) {
    // A new size: start from a blank terminal, and draw every cell again.
    m.layout_changed = false;
    bkgdset(' ' | static_cast<chtype>(COLOR_PAIR(PairFor(m, 7, 0))));
    erase();
    if (!layout.fits) DrawTooSmall();
  }
  if (layout.fits) {
    for (int row = 1; row <= layout.rows; ++row) {
      auto& drawn_row = m.drawn[static_cast<std::size_t>(row - 1)];
      // Runs of cells that changed since the last frame.
      for (int column = 1; column <= kColumns;) {
        if (!fresh && drawn_row[static_cast<std::size_t>(column - 1)] == screen.At(row, column)) {
          ++column;
          continue;
        }
        const int first = column;
        while (column <= kColumns && (fresh || drawn_row[static_cast<std::size_t>(column - 1)] !=
                                                   screen.At(row, column))) {
          drawn_row[static_cast<std::size_t>(column - 1)] = screen.At(row, column);
          ++column;
        }
        DrawRun(m, layout.top + row - 1, layout.left + first - 1,
                &drawn_row[static_cast<std::size_t>(first - 1)], column - first);
      }
    }
  } else if (!fresh) {
    return;  // the picture changed, but only the size message is shown
  }
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace dnasaver::terminal
