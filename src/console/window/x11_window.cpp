#include "console/window/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace dnasaver {

bool FollowHandedOverWindow(SDL_Window* window) {
  // Both libraries are loaded by now, SDL by the window and Xlib by SDL's X driver.
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (sdl == nullptr || xlib == nullptr) return false;
  const auto get_info =
      reinterpret_cast<decltype(&SDL_GetWindowWMInfo)>(dlsym(sdl, "SDL_GetWindowWMInfo"));
  const auto get_attributes =
      reinterpret_cast<decltype(&XGetWindowAttributes)>(dlsym(xlib, "XGetWindowAttributes"));
  const auto select_input = reinterpret_cast<decltype(&XSelectInput)>(dlsym(xlib, "XSelectInput"));
  const auto flush = reinterpret_cast<decltype(&XFlush)>(dlsym(xlib, "XFlush"));
  if (get_info == nullptr || get_attributes == nullptr || select_input == nullptr ||
      flush == nullptr)
    return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (get_info(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Window id = info.info.x11.window;
  XWindowAttributes attributes{};
  if (get_attributes(display, id, &attributes) == 0) return false;
  // Added to what this connection asks for already; the structure and exposure events
  // are not exclusive to the window's owner, as the button presses are.
  select_input(display, id, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  flush(display);
  return true;
}

}  // namespace dnasaver
