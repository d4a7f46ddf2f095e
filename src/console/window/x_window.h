// What a window handed over by a screensaver framework needs of X beyond what SDL
// does: whether the window is there at all, X errors about it (which Xlib would
// report on stderr, five lines, before ending the program), the connection to wait
// on, and news of the window's new size and of parts of it to draw again. The one
// place that loads libX11 (the one SDL itself is linked to) and includes Xlib's
// headers, for their names.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace dnasaver {

// Takes X errors from here on: none ends the program or prints anything, and one
// that says that the watched window does not exist (BadWindow, BadDrawable) is
// noted. False when libX11 cannot be loaded.
bool TakeXErrors();

// The window `id` names on the X display the environment names, 0 naming its root
// window; 0 when there is none, with `why` saying so in a few words. From then on
// the window is watched, on a connection of its own, for its destruction.
std::uint64_t FindXWindow(std::uint64_t id, std::string& why);
// The watching connection's descriptor, readable when it has news; -1 if none.
int XWatchConnection();
// Takes in what the watching connection has: whether the window has gone. Once it
// has been read, news comes only through the descriptor.
void ReadXWatch();
// Whether an X error or the window's destruction said that it has gone.
bool XWindowGone();
void EndXWatch();

// The descriptor of the X connection SDL draws `window` through, or -1.
int XConnectionOf(SDL_Window* window);
// Whether that connection has events for SDL, read without waiting: those Xlib holds
// already, and any the server has sent. True until XConnectionOf has found it.
bool XEventsWaiting();

// Asks, on SDL's own connection, for a handed-over X window's size changes and
// exposures, so that SDL's events report them as for a window of its own. Returns
// false when the window is not an X window or Xlib cannot be reached; the window then
// keeps the size it had.
bool FollowHandedOverWindow(SDL_Window* window);

}  // namespace dnasaver
