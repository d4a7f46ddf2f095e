// The console in a web page: the text screen drawn as a VGA text screen into the
// page's canvas, keys from the page, the clock on the browser's clocks and tones
// through Web Audio. Every wait yields to the browser's event loop (Asyncify), so
// the page never freezes; a hidden tab draws nothing and wakes at most once a second.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/real_time_console.h"

namespace dnasaver {

class WebConsole : public RealTimeConsole {
 public:
  WebConsole();
  ~WebConsole() override;

  // The show is over: the last picture is drawn and stays, with `message` below it.
  void Finish(const std::string& message);

  struct Impl;

 protected:
  void LookAtClock() override;
  void WaitUntil(std::int64_t deadline_ns) override;
  // Takes the keys the page has given since the last look.
  void ReadInput() override;
  std::int64_t CurrentTick() override;

 private:
  void StartClockOnce();
  // Draws what changed and hands it to the page's next animation frame.
  void Render(std::int64_t now);
  // Wakes from a hidden tab: the paced shows go on from here, with no catch-up.
  void CheckReturn();

  std::unique_ptr<Impl> impl_;
};

// The show letter the page's address asks for (?show=X), or 0.
char ShowLetterFromPage();

}  // namespace dnasaver
