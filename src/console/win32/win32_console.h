// The console on the plain Win32 API: the text screen drawn as a VGA text screen
// (console/vga/'s window picture, into a DIB of each window's size, put 1:1 with
// SetDIBitsToDevice), keys from the window's messages, the clock on the performance
// counter and tones through waveOut.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "console/real_time_console.h"
#include "console/vga/vga_picture.h"

namespace dnasaver {

class Win32Unusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Win32Options {
  enum class Kind {
    kWindow,   // a window of its own, with the keys: the interactive program
    kSaver,    // a window on every monitor, no pointer; ends by the saver's rule
    kPreview,  // a child of `parent` covering its client area; ends when it goes
  };
  Kind kind = Kind::kWindow;
  HWND parent = nullptr;
  bool tones = true;
};

class Win32Console : public RealTimeConsole {
 public:
  // Opens the windows; throws Win32Unusable if it cannot.
  explicit Win32Console(const Win32Options& options);
  ~Win32Console() override;

  void PrepareTones() override;
  // Silence, and the windows closed.
  void Close();

  struct Impl;

 protected:
  void LookAtClock() override;
  void WaitUntil(std::int64_t deadline_ns) override;
  void ReadInput() override;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace dnasaver
