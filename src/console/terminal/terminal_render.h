// Showing the screen model on the terminal through curses: colour pairs, where the
// picture sits and the size curses is given, drawing the cells that changed, the
// message for a terminal too small, and staying off the alternate screen.
#pragma once

#include "console/screen.h"
#include "console/terminal/terminal_console.h"

namespace dnasaver::terminal {

struct Layout {
  bool fits = false;
  int top = 0;
  int left = 0;
  int rows = 0;  // 24 or 25: row 25 is never written by the show
};

// Where the picture goes on a terminal of `height` rows and `width` columns.
Layout LayoutFor(int height, int width);

// The terminal's size as curses is to see it; false when the terminal does not say.
bool CappedSize(int& height, int& width);

// Starts curses' colours and works out how the PC's colours are shown.
void StartColours(TerminalConsole::Impl& m);

// Draw on the normal screen, not the alternate one, so that the last picture is still
// there when the program has ended. curses switches to the alternate screen as it
// starts (and again after a suspend); once that is on its way, switch straight back.
void LeaveAlternateScreen();

// The terminal changed size, or the program was `continued` after a stop: curses
// takes the new size and the next frame draws every cell again.
void FollowNewSize(TerminalConsole::Impl& m, bool continued);

// Shows the model: only the cells that changed since the last frame are touched,
// and nothing at all is sent when the picture is as it was.
void Render(TerminalConsole::Impl& m, const Screen& screen);

}  // namespace dnasaver::terminal
