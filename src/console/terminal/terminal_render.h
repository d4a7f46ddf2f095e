// Showing the screen model on the terminal: the size the picture is drawn for, the
// colours chosen, and each frame made whole (terminal_frame) and handed to the
// terminal in one write. A terminal that has not taken the last frame yet gets no
// new one: frames are left out, never queued.
#pragma once

#include "console/screen.h"
#include "console/terminal/terminal_console.h"

namespace dnasaver::terminal {

// The terminal's size as the picture is laid out for; false when the terminal does
// not say.
bool CappedSize(int& height, int& width);

// Works out how the PC's colours are shown, and makes the frame builder for the
// entry in force.
void StartDrawing(TerminalConsole::Impl& m);

// The terminal changed size, or the program was `continued` after a stop: the next
// frame draws every cell again, on a cleared terminal.
void FollowNewSize(TerminalConsole::Impl& m, bool continued);

// Shows the model: only the cells that changed since the last frame are sent,
// nothing at all when the picture is as it was, and nothing new while the terminal
// is still taking the last frame.
void Render(TerminalConsole::Impl& m, const Screen& screen);

// Whether part of a frame waits for the terminal to take it.
bool FramePending(const TerminalConsole::Impl& m);
// Waits until the terminal has taken the rest of the frame under way: a frame cut
// short could leave the terminal inside one of its sequences, for whatever comes
// next. Not past the deadline: whether the terminal took all of it.
bool SendRestOfFrame(TerminalConsole::Impl& m, std::int64_t deadline_ns);

// Gives the terminal back: the frame under way finished, or else, unless the
// terminal was slow to take the last one, the model's last picture; then the
// cursor shown below the picture. A terminal that has not taken it all by the
// deadline is left as it is.
void FinishDrawing(TerminalConsole::Impl& m, const Screen& screen, std::int64_t deadline_ns);
// Gives the terminal back without a wait, for an ending that leaves no picture (a
// hang-up): the cursor and the colours as the shell had them, if the terminal takes
// them at once. One that is gone or full gets nothing more.
void GiveBackAtOnce(TerminalConsole::Impl& m);

}  // namespace dnasaver::terminal
