// What the window console does as a desktop's idle screen (--saver): a full-screen
// window on every display, each showing the same screen, and the user's input, told
// to the saver's rule (console/saver_rule.h), ending it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/saver_rule.h"
#include "console/screen.h"
#include "console/sdl/sdl_library.h"
#include "console/vga/vga_font.h"
#include "console/vga/window_picture.h"
#include "console/window/window_texture.h"

namespace dnasaver {

// One more window with a picture of its own: the saver's on a display beyond the
// first. It draws the whole screen again whenever it is shown.
class MirrorWindow {
 public:
  MirrorWindow(const SdlLibrary& sdl, SDL_Window* window, const VgaFont& font,
               bool through_texture);
  ~MirrorWindow();
  MirrorWindow(const MirrorWindow&) = delete;
  MirrorWindow& operator=(const MirrorWindow&) = delete;

  SDL_Window* window() const { return window_; }
  Uint32 id() const { return id_; }
  // Exposed or resized: new pixels, all of them shown again.
  void Invalidate() { stale_ = true; }
  // Draws what changed on the screen and shows it; false, with the reason in `why`,
  // when the window gives no pixels (asked again the next time).
  bool Show(const Screen& screen, BlinkPhase phase, std::string& why);

 private:
  bool Follow(std::string& why);
  const SdlLibrary& sdl_;
  SDL_Window* window_;
  Uint32 id_;
  WindowPicture picture_;
  std::unique_ptr<WindowTexture> texture_;
  SDL_Surface* surface_ = nullptr;
  bool stale_ = true;
  bool whole_ = true;
  std::vector<PictureRect> changes_;
  std::vector<SDL_Rect> rects_;
};

// Which of a saver's windows stay, and which displays get one more, from the display
// each is on now (-1 where SDL cannot tell): the first window stays wherever the
// desktop has put it; one more on a display already covered, or on none, goes (its
// display was removed and the desktop moved it); each display left bare gets one.
struct SaverWindowPlan {
  std::vector<bool> keep;  // for each of the windows beyond the first
  std::vector<int> open;   // the displays that get a new window, in order
};
SaverWindowPlan PlanSaverWindows(int displays, int first_display,
                                 const std::vector<int>& other_displays);

// The saver's reading of SDL's events: what its rule is told, and whether it ends.
class SaverInput {
 public:
  explicit SaverInput(const SdlLibrary& sdl) : sdl_(sdl) {}
  // Whether `event` ends the saver. A focus lost is told to the rule once the events
  // waiting have been read (Settle), when it is known where the focus went.
  bool Ends(const SDL_Event& event);
  // Whether the saver ends on a focus lost since the last call: told to the rule once
  // it is known where the focus went (`own(id)`: whether the window with that SDL id
  // is one of the saver's).
  template <typename Own>
  bool Settle(Own own) {
    if (lost_from_ == 0) return rule_.Ended();
    SaverEvent lost{SaverEvent::Kind::kFocusLost, lost_from_};
    lost_from_ = 0;
    SDL_Window* focus = sdl_.GetKeyboardFocus();
    lost.to_own_window = focus != nullptr && own(sdl_.GetWindowID(focus));
    return rule_.Ends(lost);
  }

 private:
  const SdlLibrary& sdl_;
  SaverRule rule_;
  Uint32 lost_from_ = 0;
};

}  // namespace dnasaver
