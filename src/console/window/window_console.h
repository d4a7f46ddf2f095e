// The console in a window of its own: the text screen drawn as a VGA text screen
// through SDL2, keys from the window, the clock on the system's monotonic clock and
// tones on the speaker. SDL is loaded when the window opens, so that a run in a
// terminal never loads a display library.
//
// This folder holds the window console, what the command line and the environment
// say about the window (window_arguments), the keys it reads from SDL's events
// (window_keys) and what it asks the X server for that SDL does not on a
// handed-over window (x_window, the one user of Xlib). It draws into the window's own
// pixels through console/vga/'s window picture and loads SDL through console/sdl/.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "console/devices.h"
#include "console/real_time_console.h"
#include "console/vga/vga_picture.h"
#include "console/window/window_arguments.h"

namespace dnasaver {

// No window can be had: no SDL, no display, no font. Nothing was shown.
class WindowUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  enum class Kind {
    kWindow,      // a window of its own on the desktop
    kFullScreen,  // the same, over the whole screen
    kHandedOver,  // an existing X window, as a screensaver framework hands one over; no keys
    kSaver,       // a desktop's idle screen: full screen on every display, no keys for the
                  // show; the user's input ends it (console/saver_rule.h)
  };
  Kind kind = Kind::kWindow;
  std::uint64_t window_id = 0;  // kHandedOver's window; 0 for the root window
  // A window's size at the start; 0 by 0 picks one that suits the display.
  int width = 0;
  int height = 0;
  // The frames shown a second, written over the picture's bottom-left corner.
  bool fps = false;
};

// Shows `message` in SDL's message box as well, for a user started from a desktop's
// menu, who sees no stderr: only when no standard stream is a terminal, and only once
// SDL has been loaded. Returns when the box is closed.
void ShowErrorBox(const char* message);

class WindowConsole : public RealTimeConsole {
 public:
  // Opens the window; throws WindowUnusable if it cannot.
  explicit WindowConsole(const WindowOptions& options);
  ~WindowConsole() override;

  // Closes the window and gives the signals back.
  void Close();

  // The window's pixels, read back after showing the screen in `phase` (for tests).
  RgbPicture ReadBack(BlinkPhase phase);

  struct Impl;  // SDL's state; opaque outside the implementation

 protected:
  void LookAtClock() override;
  void WaitUntil(std::int64_t deadline_ns) override;
  void ReadInput() override;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace dnasaver
