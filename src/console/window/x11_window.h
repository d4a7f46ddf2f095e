// What SDL does not ask the X server for on a window another program made: news of
// its new size and of parts of it to draw again. Kept apart, for Xlib's names.
#pragma once

#include <SDL.h>

namespace dnasaver {

// Asks, on SDL's own connection, for a handed-over X window's size changes and
// exposures, so that SDL's events report them as for a window of its own. Returns
// false when the window is not an X window or Xlib cannot be reached; the window then
// keeps the size it had.
bool FollowHandedOverWindow(SDL_Window* window);

}  // namespace dnasaver
