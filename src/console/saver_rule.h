// What ends a saver: the one rule for every front end that runs the show as a
// desktop's idle screen (the window's --saver, a Windows screensaver, the page's
// kiosk). The front end tells it the events its windows get; it says when the user
// is back. Plain C++: no display, no clock.
#pragma once

#include <cstdint>
#include <vector>

namespace dnasaver {

struct SaverEvent {
  enum class Kind {
    kKey,          // any key, pressed or released
    kButton,       // a pointer button or the wheel
    kTouch,        // a finger on the screen
    kMotion,       // the pointer at (x, y) in `window`'s pixels
    kWindowShown,  // `window` was shown, or moved: it may have come under a still pointer
    kFocusGained,  // `window` has the keyboard's focus
    kFocusLost,    // `window` lost it, to one of the saver's own windows or elsewhere
  };
  Kind kind = Kind::kKey;
  std::uint32_t window = 0;  // the front end's own name for one of its windows
  int x = 0;
  int y = 0;
  bool to_own_window = false;  // kFocusLost: the focus went to another of the saver's windows
};

class SaverRule {
 public:
  // How far the pointer may drift from where a window first saw it: a desk knocked,
  // a mouse that creeps on its pad, are not the user.
  static constexpr int kMotionSlack = 10;

  // Whether the saver ends on `event`. Once it has said so it keeps saying so.
  bool Ends(const SaverEvent& event);
  bool Ended() const { return ended_; }

 private:
  struct Anchor {
    std::uint32_t window;
    int x, y;
  };
  // Where each window first saw the pointer since it was shown; a window not listed
  // has not seen it yet.
  std::vector<Anchor> anchors_;
  bool had_focus_ = false;
  bool ended_ = false;
};

}  // namespace dnasaver
