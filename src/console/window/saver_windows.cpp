/*
 * Keeps the extra windows of a saver showing the shared screen, decides which displays need such a
 * window, and translates SDL events for the saver's rule. A MirrorWindow draws through a texture
 * or straight into SDL's window surface; in both cases it gets a valid pixel target first, then
 * updates its picture, then shows the changes. A lost focus is only noted when its event is read
 * and is judged later by Settle.
 */
#include "console/window/saver_windows.h"

#include <algorithm>

#include "console/sdl/sdl_reason.h"

namespace dnasaver {

MirrorWindow::MirrorWindow(const SdlLibrary& sdl, SDL_Window* window, const VgaFont& font,
                           bool through_texture)
    : sdl_(sdl), window_(window), id_(sdl.GetWindowID(window)), picture_(font) {
  if (through_texture) texture_ = std::make_unique<WindowTexture>(sdl, window);
}

// The window is owned here. The picture drops its target before the pixels behind it go away with
// the texture or the window.
MirrorWindow::~MirrorWindow() {
  picture_.SetTarget(PixelTarget{});
  texture_.reset();  // before its window
  sdl_.DestroyWindow(window_);
}

// Gets new pixels only when the window was invalidated or the picture has no target. On failure
// `stale_` keeps its value and success is not recorded, so the next Show tries again.
bool MirrorWindow::Follow(std::string& why) {
  if (!stale_ && picture_.HasTarget()) return true;
  PixelTarget target;
  if (texture_) {
    bool resized = false;
    if (!texture_->Follow(target, resized, why)) return false;
  } else {
    picture_.SetTarget(PixelTarget{});  // the old pixels go when SDL makes new ones
    surface_ = sdl_.GetWindowSurface(window_);
    if (surface_ == nullptr) {
      why = SdlReason(sdl_, "giving the window its pixels", sdl_.GetCurrentVideoDriver());
      return false;
    }
    target = SurfaceTarget(sdl_, *surface_);
  }
  picture_.SetTarget(target);  // drawn whole again
  stale_ = false;
  // New pixels hold nothing yet, so the next showing must cover the whole window and not just the
  // changes.
  whole_ = true;
  return true;
}

bool MirrorWindow::Show(const Screen& screen, BlinkPhase phase, std::string& why) {
  if (!Follow(why)) return false;
  picture_.Update(screen, phase);
  // Taken even when the whole window is shown, so the same changes are not sent again next time.
  picture_.TakeChanges(changes_);
  if (texture_) {
    if (whole_ || !changes_.empty()) texture_->Present(changes_, whole_);
  } else if (whole_) {
    sdl_.UpdateWindowSurface(window_);
  } else if (!changes_.empty()) {
    rects_.clear();
    for (const PictureRect& c : changes_) rects_.push_back({c.x, c.y, c.width, c.height});
    sdl_.UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
  whole_ = false;
  return true;
}

// With 3 displays, the first window on 0 and others on 0, 2 and -1, `keep` is false, true, false
// and `open` is just 1.
SaverWindowPlan PlanSaverWindows(int displays, int first_display,
                                 const std::vector<int>& other_displays) {
  // A count of zero or less is treated as one display.
  displays = std::max(displays, 1);
  std::vector<bool> covered(static_cast<std::size_t>(displays), false);
  // Succeeds once per display, and fails for an index out of range, such as -1.
  auto claim = [&](int at) {
    if (at < 0 || at >= displays || covered[static_cast<std::size_t>(at)]) return false;
    covered[static_cast<std::size_t>(at)] = true;
    return true;
  };
  SaverWindowPlan plan;
  // Claimed before the others, so the first window wins a display it shares. Among the rest, the
  // earlier one in the list wins.
  claim(first_display);
  for (const int at : other_displays) plan.keep.push_back(claim(at));
  for (int i = 0; i < displays; ++i)
    if (!covered[static_cast<std::size_t>(i)]) plan.open.push_back(i);
  return plan;
}

// Events that mean nothing to the rule return its standing answer, so an end already decided is
// still reported.
bool SaverInput::Ends(const SDL_Event& event) {
  SaverEvent told;
  switch (event.type) {
    case SDL_KEYDOWN: told.kind = SaverEvent::Kind::kKey; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      // A touch comes as a finger and as SDL's mouse made of it: either ends it.
      told.kind = SaverEvent::Kind::kButton;
      break;
    case SDL_FINGERDOWN: told.kind = SaverEvent::Kind::kTouch; break;
    case SDL_MOUSEMOTION:
      // Motion that SDL makes out of a touch is not told to the rule, as the finger itself is
      // reported by SDL_FINGERDOWN.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return rule_.Ended();
      told = {SaverEvent::Kind::kMotion, event.motion.windowID, event.motion.x, event.motion.y};
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          told = {SaverEvent::Kind::kWindowShown, event.window.windowID};
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          told = {SaverEvent::Kind::kFocusGained, event.window.windowID};
          break;
        // SDL window ids start at 1, so 0 can mean that no loss is waiting. A second loss before
        // Settle replaces the first.
        case SDL_WINDOWEVENT_FOCUS_LOST: lost_from_ = event.window.windowID; return rule_.Ended();
        default: return rule_.Ended();
      }
      break;
    default: return rule_.Ended();
  }
  return rule_.Ends(told);
}

}  // namespace dnasaver
