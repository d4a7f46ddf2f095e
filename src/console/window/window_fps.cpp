#include "console/window/window_fps.h"

#include <cstdio>

namespace dnasaver {

bool FpsMeter::Update(std::int64_t now_ns) {
  if (now_ns < NextUpdateNs()) return false;
  // A wait that overslept makes the period longer, not the figure larger.
  const double seconds = static_cast<double>(now_ns - since_ns_) / 1e9;
  char text[32];
  std::snprintf(text, sizeof text, "FPS: %.1f", static_cast<double>(frames_) / seconds);
  since_ns_ = now_ns;
  frames_ = 0;
  if (text_ == text) return false;
  text_ = text;
  return true;
}

}  // namespace dnasaver
