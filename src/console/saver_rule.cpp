#include "console/saver_rule.h"

#include <algorithm>

namespace dnasaver {

bool SaverRule::Ends(const SaverEvent& event) {
  if (ended_) return true;
  const auto anchor = std::find_if(anchors_.begin(), anchors_.end(),
                                   [&](const Anchor& a) { return a.window == event.window; });
  switch (event.kind) {
    case SaverEvent::Kind::kKey:
    case SaverEvent::Kind::kButton:
    case SaverEvent::Kind::kTouch: ended_ = true; break;
    case SaverEvent::Kind::kMotion: {
      // A window's first motion tells where the pointer is, not that it moved: a new
      // window gets one when it appears under the pointer, whoever is at the desk.
      if (anchor == anchors_.end()) {
        anchors_.push_back({event.window, event.x, event.y});
        break;
      }
      // In 64 bits, and squared only once both are small: positions far apart on a
      // large desktop would overflow.
      const std::int64_t dx = std::int64_t{event.x} - anchor->x;
      const std::int64_t dy = std::int64_t{event.y} - anchor->y;
      const std::int64_t slack = kMotionSlack;
      ended_ = dx > slack || -dx > slack || dy > slack || -dy > slack ||
               dx * dx + dy * dy > slack * slack;
      break;
    }
    case SaverEvent::Kind::kWindowShown:
      // Shown or moved, the window may now be under the pointer: what it sees next
      // is where the pointer is.
      if (anchor != anchors_.end()) anchors_.erase(anchor);
      break;
    case SaverEvent::Kind::kFocusGained: had_focus_ = true; break;
    case SaverEvent::Kind::kFocusLost:
      // A focus that never came is not lost: the compositor may never give one.
      ended_ = had_focus_ && !event.to_own_window;
      break;
  }
  return ended_;
}

}  // namespace dnasaver
