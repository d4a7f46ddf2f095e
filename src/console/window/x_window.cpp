#include "console/window/x_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <type_traits>
#include <cstdio>

namespace dnasaver {

namespace {

struct XLibrary {
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;
  decltype(&XDisplayName) display_name_of = nullptr;
  decltype(&XDefaultRootWindow) default_root_window = nullptr;
  decltype(&XGetWindowAttributes) get_window_attributes = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;
  decltype(&XConnectionNumber) connection_number = nullptr;
  decltype(&XSelectInput) select_input = nullptr;
  decltype(&XPending) pending = nullptr;
  decltype(&XNextEvent) next_event = nullptr;
  decltype(&XEventsQueued) events_queued = nullptr;
  decltype(&XFlush) flush = nullptr;
};

const XLibrary* LoadX() {
  static const XLibrary* const x = []() -> const XLibrary* {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static XLibrary found;
    bool all = true;
    const auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      all = all && function != nullptr;
    };
    find(found.open_display, "XOpenDisplay");
    find(found.close_display, "XCloseDisplay");
    find(found.display_name_of, "XDisplayName");
    find(found.default_root_window, "XDefaultRootWindow");
    find(found.get_window_attributes, "XGetWindowAttributes");
    find(found.set_error_handler, "XSetErrorHandler");
    find(found.connection_number, "XConnectionNumber");
    find(found.select_input, "XSelectInput");
    find(found.pending, "XPending");
    find(found.next_event, "XNextEvent");
    find(found.events_queued, "XEventsQueued");
    find(found.flush, "XFlush");
    return all ? &found : nullptr;
  }();
  return x;
}

std::atomic<unsigned long> g_watched{0};
std::atomic<bool> g_gone{false};
Display* g_watch = nullptr;  // the connection that watches the window
Display* g_drawing = nullptr;  // SDL's connection, once XConnectionOf has found it

// Xlib calls it on the thread whose request failed, from inside Xlib: it only notes.
int OnXError(Display*, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == g_watched.load())
    g_gone = true;
  return 0;
}

}  // namespace

bool TakeXErrors() {
  const XLibrary* x = LoadX();
  if (x == nullptr) return false;
  // SDL's X driver, started after this, keeps this handler as the one its own calls on.
  x->set_error_handler(&OnXError);
  return true;
}

bool XWindowGone() { return g_gone; }

std::uint64_t FindXWindow(std::uint64_t id, std::string& why) {
  const XLibrary* x = LoadX();
  if (x == nullptr) {
    why = "cannot load libX11 (package libx11-6)";
    return 0;
  }
  const std::string display_name = x->display_name_of(nullptr);
  Display* display = x->open_display(nullptr);
  if (display == nullptr) {
    why = "cannot open the X display '" + display_name + "'";
    return 0;
  }
  const Window window = id != 0 ? static_cast<Window>(id) : x->default_root_window(display);
  g_watched = window;
  // Its destruction is told to every client that asks; asked before the check, it
  // cannot slip between the two.
  x->select_input(display, window, StructureNotifyMask);
  XWindowAttributes attributes{};
  // A round trip: with the errors taken, a window that is not there only gives 0.
  const Status there = x->get_window_attributes(display, window, &attributes);
  if (there != 0) {
    g_watch = display;
    return window;
  }
  x->close_display(display);
  char text[96];
  std::snprintf(text, sizeof text, "no window 0x%lx on the X display '%s'", window,
                display_name.c_str());
  why = text;
  return 0;
}

int XWatchConnection() { return g_watch != nullptr ? LoadX()->connection_number(g_watch) : -1; }

void ReadXWatch() {
  if (g_watch == nullptr) return;
  const XLibrary* x = LoadX();
  while (x->pending(g_watch) > 0) {
    XEvent event;
    x->next_event(g_watch, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == g_watched.load())
      g_gone = true;
  }
}

void EndXWatch() {
  if (g_watch == nullptr) return;
  LoadX()->close_display(g_watch);
  g_watch = nullptr;
}

namespace {

// What SDL knows of `window` on its X connection; false when it is no X window.
bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo& info) {
  // Not among the SDL loader's functions: its header brings in all of Xlib's names.
  // SDL is loaded by now, by the window.
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
  const auto window_info = library == nullptr ? nullptr
      : reinterpret_cast<decltype(&SDL_GetWindowWMInfo)>(dlsym(library, "SDL_GetWindowWMInfo"));
  if (library != nullptr) dlclose(library);  // only the count NOLOAD added
  SDL_VERSION(&info.version);
  return window_info != nullptr && window_info(window, &info) == SDL_TRUE &&
         info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

int XConnectionOf(SDL_Window* window) {
  const XLibrary* x = LoadX();
  SDL_SysWMinfo info;
  if (x == nullptr || !X11InfoOf(window, info)) return -1;
  g_drawing = info.info.x11.display;
  return x->connection_number(g_drawing);
}

bool XEventsWaiting() {
  if (g_drawing == nullptr) return true;
  return LoadX()->events_queued(g_drawing, QueuedAfterReading) > 0;
}

bool FollowHandedOverWindow(SDL_Window* window) {
  const XLibrary* x = LoadX();
  SDL_SysWMinfo info;
  if (x == nullptr || !X11InfoOf(window, info)) return false;
  Display* display = info.info.x11.display;
  const Window id = info.info.x11.window;
  XWindowAttributes attributes{};
  if (x->get_window_attributes(display, id, &attributes) == 0) return false;
  // Added to what this connection asks for already; the structure and exposure events
  // are not exclusive to the window's owner, as the button presses are.
  x->select_input(display, id, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  x->flush(display);
  return true;
}

}  // namespace dnasaver
