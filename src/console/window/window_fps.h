// The frame rate the window shows with -fps, as the screensaver framework's programs
// show theirs: "FPS: 60.0" over the picture's bottom-left corner, the frames that went
// to the display a second, taken afresh every second. It counts new pictures only:
// its own text, written anew, is no frame of the show.
#pragma once

#include <cstdint>
#include <string>

namespace dnasaver {

class FpsMeter {
 public:
  static constexpr std::int64_t kPeriodNs = 1'000'000'000;

  explicit FpsMeter(std::int64_t start_ns) : since_ns_(start_ns) {}

  // A new picture went to the display.
  void Frame() { ++frames_; }
  // Takes the figure once a period has passed since the last; whether the text changed.
  bool Update(std::int64_t now_ns);
  // "FPS: ..." until the first period is over.
  const std::string& Text() const { return text_; }
  std::int64_t NextUpdateNs() const { return since_ns_ + kPeriodNs; }

 private:
  std::int64_t since_ns_;
  std::int64_t frames_ = 0;
  std::string text_ = "FPS: ...";
};

}  // namespace dnasaver
