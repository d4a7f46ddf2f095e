#include "console/window/window_console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/ending_signals.h"
#include "console/sdl/sdl_library.h"
#include "console/sdl/sdl_reason.h"
#include "console/sdl/sdl_threads.h"
#include "console/vga/built_in_font.h"
#include "console/vga/vga_icon.h"
#include "console/vga/window_picture.h"
#include "console/window/saver_windows.h"
#include "console/window/window_drivers.h"
#include "console/window/window_fps.h"
#include "console/window/window_keys.h"
#include "console/window/window_texture.h"
#include "console/window/x_window.h"

namespace dnasaver {

void ShowErrorBox(const char* message) {
  // A terminal shows stderr to whoever started the program.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (isatty(fd)) return;
  const SdlLibrary* sdl = LoadedSdl();
  if (sdl == nullptr) return;
  const StderrSilenced quiet;
  sdl->ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "dnasaver", message, nullptr);
}

namespace {

// The display the environment names, X first; left to itself SDL would go on to
// try others, and might draw where nobody sees it. SDL_VIDEODRIVER still decides.
// Throws WindowUnusable, saying why, when none opens.
void OpenDisplay(const SdlLibrary& sdl) {
  // The display libraries print their own complaints (libwayland about a socket that
  // is not there); SDL's error says it in the program's words.
  const StderrSilenced quiet;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') {
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) == 0) return;
    throw WindowUnusable(std::string("cannot open the display: ") +
                         SdlReason(sdl, "starting its video", chosen));
  }
  std::string unnamed, failed;
  for (const auto& [variable, driver] :
       {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
      unnamed += std::string(unnamed.empty() ? "" : " and ") + variable +
                 (value == nullptr ? " is not set" : " is empty");
      continue;
    }
    sdl.SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) == 0) return;
    failed += std::string(failed.empty() ? "" : "; ") + value + ": " +
              SdlReason(sdl, "starting its video", driver);
  }
  if (!failed.empty()) throw WindowUnusable("cannot open the display " + failed);
  if (unnamed == "DISPLAY is not set and WAYLAND_DISPLAY is not set")
    unnamed = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  throw WindowUnusable("cannot open a display: " + unnamed);
}

// The window shows the menu entry's icon. A window without one works as well, so a
// failure here is no reason to stop.
void SetIcon(const SdlLibrary& sdl, SDL_Window* window) {
  RgbPicture icon = DrawIcon(128, BuiltInFont());
  SDL_Surface* surface = sdl.CreateRGBSurfaceWithFormatFrom(
      icon.pixels.data(), icon.width, icon.height, 24, icon.width * 3, SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) return;
  sdl.SetWindowIcon(window, surface);
  sdl.FreeSurface(surface);
}

// ---------------------------------------------------------------- signals
// The ending signals' handler (console/ending_signals) only notes the signal and
// writes to a pipe. In a window of its own a small thread reads it and wakes SDL's
// wait with an event, which a handler cannot push; in a handed-over window, where
// SDL's wake-up message would go to the client that made the window, the wait itself
// watches the pipe with the X connection. SDL's threads start with these signals
// blocked, so the handler runs on the main thread.

// ---------------------------------------------------------------- time

}  // namespace

// ---------------------------------------------------------------- the window

struct WindowConsole::Impl {
  explicit Impl(WindowConsole& console) : owner(console) {}
  WindowConsole& owner;
  SdlLibrary sdl;
  bool video = false;
  bool handed_over = false;
  SDL_Window* window = nullptr;
  bool closed = false;

  std::optional<VgaFont> font;
  std::optional<WindowPicture> picture;
  SDL_Surface* surface = nullptr;  // the window's own pixels, drawn into by the picture
  std::unique_ptr<WindowTexture> texture;  // or, where SDL has none, the program's own
  std::string draw_error;                  // why the texture cannot be had
  bool text_from_keys = false;             // the driver sends no text events
  std::optional<SaverInput> saver;         // --saver: what ends it
  std::vector<std::unique_ptr<MirrorWindow>> mirrors;  // its windows beyond the first
  // Exposed or resized: SDL may have new pixels for the window, and all of the
  // picture, drawn into them afresh, goes to the display again.
  bool surface_stale = true;
  // All of it goes to the display again: new pixels or a texture, or a saver's windows
  // changed.
  bool window_changed = true;
  std::vector<PictureRect> changes;
  std::vector<SDL_Rect> rects;
  bool frame_waiting = false;  // a new picture waits for the display's next refresh
  std::int64_t refresh_ns = kFrameNs;
  std::int64_t last_present_ns = INT64_MIN / 2;
  std::optional<FpsMeter> fps;  // with -fps
  bool new_picture = false;     // the screen drew since the last frame went out

  FrameClock frames;

  bool drops_text = false;  // the next event, if a text event, belongs to the key before it
  std::vector<KeyText> text_keys;

  SavedSignalActions saved_actions{};
  bool signals_taken = false;
  std::thread signal_waker;
  Uint32 wake_event = SDL_USEREVENT;
  int x_connection = -1;  // a handed-over window's, which its wait watches

  void Push(KeyQueue& keys, KeyText key) {
    keys.Push(key);
    owner.KeyRead(NowNs());
  }
  void HandleEvent(KeyQueue& keys, const SDL_Event& event);
  void Pump(KeyQueue& keys) {
    SDL_Event event;
    if (handed_over) {
      // SDL's pump asks the X server for news several times over. A handed-over
      // window takes no keys: SDL is asked only when the connection has events, and
      // otherwise its queue is read as it stands.
      if (XEventsWaiting()) sdl.PumpEvents();
      while (sdl.PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        HandleEvent(keys, event);
    } else {
      while (sdl.PollEvent(&event) == 1) HandleEvent(keys, event);
    }
    if (saver && saver->Settle([this](Uint32 id) { return IsOwn(id); })) throw ProgramEnd{0};
    CheckEndingSignal();
    // The framework took its window away: the show is over, as when a window is closed.
    if (handed_over && XWindowGone()) throw ProgramEnd{0};
  }
  void ToggleFullScreen() {
    const bool full = (sdl.GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    sdl.SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    surface_stale = true;
  }
  void Render(const Screen& screen, std::int64_t now);
  bool IsOwn(Uint32 id) const {
    if (id == sdl.GetWindowID(window)) return true;
    for (const auto& mirror : mirrors)
      if (mirror->id() == id) return true;
    return false;
  }
  void OpenMirror(int display);
  void FollowDisplays();
  // When a frame may next go to the display: at most one a refresh, but a little early
  // is let pass, since the show's own frames, a refresh apart, come a little early or
  // late, and one held back to the refresh would fall behind and be lost.
  std::int64_t NextPresentNs() const { return last_present_ns + refresh_ns * 3 / 4; }
  bool FollowSurface();  // the picture drawing into the window's pixels of the moment
  void Present();
  void Open(const WindowOptions& options);
  void TakeSignals();
  void GiveSignalsBack();
  // Whether anything but the time ended it.
  bool WaitHandedOver(int ms);
};

void WindowConsole::Impl::HandleEvent(KeyQueue& keys, const SDL_Event& event) {
  const bool follows_key = drops_text;
  drops_text = false;
  if (saver && saver->Ends(event)) throw ProgramEnd{0};  // the user is back
  switch (event.type) {
    case SDL_QUIT:          // the window was closed: as Escape would end it
      throw ProgramEnd{0};  // Close stops the tone
    case SDL_DISPLAYEVENT:
      if (saver && (event.display.event == SDL_DISPLAYEVENT_CONNECTED ||
                    event.display.event == SDL_DISPLAYEVENT_DISCONNECTED))
        FollowDisplays();
      return;
    case SDL_WINDOWEVENT:
      if (!mirrors.empty() && event.window.windowID != sdl.GetWindowID(window)) {
        for (const auto& mirror : mirrors)
          if (mirror->id() == event.window.windowID) mirror->Invalidate();
        window_changed = true;  // a frame goes out to all of them
        return;
      }
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface_stale = true;
          break;
        default: break;
      }
      return;
    case SDL_KEYDOWN: {
      if (handed_over || saver) return;
      const WindowKey key =
          KeyFromKeyDown(event.key.keysym.sym, event.key.keysym.mod, text_from_keys);
      drops_text = key.drops_text;
      switch (key.kind) {
        case WindowKey::Kind::kText: return;
        case WindowKey::Kind::kKey: Push(keys, key.key); return;
        case WindowKey::Kind::kToggleFullScreen: ToggleFullScreen(); return;
        case WindowKey::Kind::kInterrupt: throw Interrupted{SIGINT};
      }
      return;
    }
    case SDL_TEXTINPUT:
      if (handed_over || saver || follows_key) return;
      text_keys.clear();
      KeysFromText(event.text.text, text_keys);
      for (const KeyText key : text_keys) Push(keys, key);
      return;
    default: return;
  }
}

// Brings the picture up to date with the screen and shows it, at most once per
// refresh of the display and never waiting for one. The cells are drawn into the
// window's pixels as they change; showing them sends the changed parts to the display.
void WindowConsole::Impl::Render(const Screen& screen, std::int64_t now) {
  // Before the pixels are looked for: a figure falling due is taken even without them,
  // and the wait for it does not come round at once.
  if (fps && fps->Update(now)) {
    picture->SetOverlay(fps->Text());
    frame_waiting = true;
  }
  if (!FollowSurface()) return;
  if (picture->Update(screen, BlinkPhaseAt(now - owner.StartNs()))) frame_waiting = new_picture = true;
  if (!frame_waiting && !window_changed) return;
  if (now < NextPresentNs()) {
    frame_waiting = true;
    return;
  }
  Present();
  last_present_ns = now;
  const BlinkPhase phase = BlinkPhaseAt(now - owner.StartNs());
  std::string why;
  for (const auto& mirror : mirrors) mirror->Show(screen, phase, why);  // or at the next frame
}

// A saver's window on one more display, over the whole of it.
void WindowConsole::Impl::OpenMirror(int display) {
  SDL_Rect bounds{0, 0, 720, 540};
  sdl.GetDisplayBounds(display, &bounds);
  SDL_Window* extra = sdl.CreateWindow(
      "dnasaver", SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
      bounds.w, bounds.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
  const std::string where = "on display " + std::to_string(display + 1) + ": ";
  if (extra == nullptr)
    throw WindowUnusable("cannot open a window " + where +
                         SdlReason(sdl, "making the window", sdl.GetCurrentVideoDriver()));
  SetIcon(sdl, extra);
  mirrors.push_back(std::make_unique<MirrorWindow>(sdl, extra, *font, texture != nullptr));
  std::string why;
  if (!mirrors.back()->Show(owner.screen(), BlinkPhase::kOn, why))
    throw WindowUnusable("cannot draw in the window " + where + why);
}

// One saver window on each display: a display added gets one, and the window of one
// removed, which the desktop has moved onto another, goes.
void WindowConsole::Impl::FollowDisplays() {
  std::vector<int> at;
  for (const auto& mirror : mirrors) at.push_back(sdl.GetWindowDisplayIndex(mirror->window()));
  const SaverWindowPlan plan =
      PlanSaverWindows(sdl.GetNumVideoDisplays(), sdl.GetWindowDisplayIndex(window), at);
  std::vector<std::unique_ptr<MirrorWindow>> kept;
  for (std::size_t i = 0; i < mirrors.size(); ++i)
    if (plan.keep[i]) kept.push_back(std::move(mirrors[i]));
  mirrors = std::move(kept);  // the others' windows close
  for (const int display : plan.open) OpenMirror(display);
  window_changed = true;
}

bool WindowConsole::Impl::FollowSurface() {
  if (texture) {
    if (!surface_stale && picture->HasTarget()) return true;
    PixelTarget target;
    bool resized = false;
    if (!texture->Follow(target, resized, draw_error)) return false;  // asked again next frame
    surface_stale = false;
    window_changed = true;
    if (resized || !picture->HasTarget()) picture->SetTarget(target);
    return true;
  }
  if (!surface_stale && surface != nullptr) return true;
  // The old pixels go when SDL makes the new ones: the picture must not keep them.
  picture->SetTarget(PixelTarget{});
  surface = sdl.GetWindowSurface(window);
  if (surface == nullptr) return false;  // asked again at the next frame
  surface_stale = false;
  window_changed = true;
  picture->SetTarget(SurfaceTarget(sdl, *surface));
  return true;
}

void WindowConsole::Impl::Present() {
  picture->TakeChanges(changes);
  if (texture) {
    texture->Present(changes, window_changed);
  } else if (window_changed) {
    sdl.UpdateWindowSurface(window);
  } else if (!changes.empty()) {
    rects.clear();
    for (const PictureRect& change : changes)
      rects.push_back({change.x, change.y, change.width, change.height});
    sdl.UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  }
  if (fps && new_picture) fps->Frame();
  new_picture = false;
  frame_waiting = false;
  window_changed = false;
}

void WindowConsole::Impl::TakeSignals() {
  if (!OpenWakePipe())
    throw WindowUnusable(std::string("cannot make a pipe: ") + std::strerror(errno));
  MakeWatchdog(nullptr);
  CatchEndingSignals(saved_actions);
  signals_taken = true;
  if (handed_over) return;
  signal_waker = std::thread([this] {
    char byte = 0;
    for (;;) {
      // The pipe never blocks: the wait for it is here.
      pollfd readable{WakeFd(), POLLIN, 0};
      poll(&readable, 1, -1);
      const ssize_t got = read(readable.fd, &byte, 1);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0 || byte == 'q') return;
      SDL_Event wake{};
      wake.type = wake_event;
      sdl.PushEvent(&wake);
    }
  });
}

void WindowConsole::Impl::GiveSignalsBack() {
  if (!signals_taken) return;
  signals_taken = false;
  // Once a signal is ending the program, its handlers stay: a later signal is ignored
  // and the watchdog still guards the rest.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  if (EndingSignal() == 0) ReleaseEndingSignals(saved_actions);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (signal_waker.joinable()) {
    WriteToWakePipe('q');
    signal_waker.join();
  }
  CloseWakePipe();
}

WindowConsole::WindowConsole(const WindowOptions& options) : impl_(std::make_unique<Impl>(*this)) {
  // SDL's threads, started in here, take no signal meant for the program; one sent
  // meanwhile waits until the handlers are in place.
  const SignalsKeptFromThreads masked;
  try {
    impl_->Open(options);
  } catch (const WindowUnusable&) {
    Close();  // whatever was opened, in the reverse order
    throw;
  } catch (const std::exception& error) {
    Close();
    throw WindowUnusable(std::string("cannot open the window: ") + error.what());
  }
  StartClock();
}

void WindowConsole::Impl::Open(const WindowOptions& options) {
  Impl& m = *this;
  m.font = BuiltInFont();
  m.picture.emplace(*m.font);
  if (options.fps) {
    m.fps.emplace(NowNs());
    m.picture->SetOverlay(m.fps->Text());
  }
  const SdlLibrary* loaded = LoadSdl();
  if (loaded == nullptr) {
    throw WindowUnusable("cannot load SDL2 (package libsdl2-2.0-0): " + SdlLoadError());
  }
  m.sdl = *loaded;
  const SdlLibrary& sdl = m.sdl;
  // The program's own handlers end it; SDL's quit event then only means a closed window.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The cells are drawn by the processor straight into the window's pixels, which
  // then go to the display as they are: no renderer stretches or converts them, none
  // waits for the display's refresh, and, with no GL library loaded to test the
  // display's, the program keeps to an eighth of the memory (see
  // bench/window_figures.cpp). Wayland has no such pixels (window_drivers.h).
  sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl.SetHint("SDL_APP_NAME", "dnasaver");
  // SDL holds the desktop awake while its video runs. A saver is the desktop's idle
  // screen: the idle manager's later steps (the lock, the screen going dark) must
  // still come.
  const bool saver = options.kind == WindowOptions::Kind::kSaver;
  if (saver) sdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  m.handed_over = options.kind == WindowOptions::Kind::kHandedOver;
  // Xlib's own handler would print each error and end the program: a window that is
  // not there, or is destroyed under the show, is the framework's to have.
  if (m.handed_over && !TakeXErrors()) throw WindowUnusable("cannot load libX11 (package libx11-6)");
  OpenDisplay(sdl);
  m.video = true;
  // Nothing but keys and the window's own events are wanted: no wake-ups for the mouse,
  // which only a saver watches.
  for (const Uint32 type :
       {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
    sdl.EventState(type, saver ? SDL_ENABLE : SDL_IGNORE);
  }
  if (saver) m.saver.emplace(sdl);
  sdl.ClearError();  // what went wrong before is no reason for what follows
  if (m.handed_over) {
    std::string why;
    const std::uint64_t id = FindXWindow(options.window_id, why);
    if (id == 0) throw WindowUnusable(why);
    ReadXWatch();  // what came with the look at the window; the rest comes through its descriptor
    // A window made by another client may have no visual that GL could use anyway.
    m.window = sdl.CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id)));
    if (m.window != nullptr) m.x_connection = XConnectionOf(m.window);
  } else {
    int width = options.width, height = options.height;
    SDL_Rect display{0, 0, 0, 0};
    // A saver's window is the display's size from the start: without a window manager
    // to make it full screen, it is still over all of it.
    if (saver && sdl.GetDisplayBounds(0, &display) == 0) {
      width = display.w;
      height = display.h;
    }
    if (width <= 0 || height <= 0) {
      // The largest whole multiple of 720 by 540 that leaves room on the desktop.
      SDL_Rect usable{0, 0, 0, 0};
      int scale = 1;
      if (sdl.GetDisplayUsableBounds(0, &usable) == 0) {
        while (720 * (scale + 1) <= usable.w * 9 / 10 && 540 * (scale + 1) <= usable.h * 9 / 10)
          ++scale;
      }
      width = 720 * scale;
      height = 540 * scale;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.kind == WindowOptions::Kind::kFullScreen || saver)
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int where = saver ? SDL_WINDOWPOS_CENTERED_DISPLAY(0) : SDL_WINDOWPOS_CENTERED;
    m.window = sdl.CreateWindow("dnasaver", where, where, width, height, flags);
    if (m.window != nullptr) SetIcon(sdl, m.window);
  }
  if (m.window == nullptr)
    throw WindowUnusable(std::string("cannot open a window: ") +
                         SdlReason(sdl, "making the window", sdl.GetCurrentVideoDriver()));
  if (m.handed_over) FollowHandedOverWindow(m.window);
  const char* driver = sdl.GetCurrentVideoDriver();
  if (!m.handed_over && DrawsThroughTexture(driver))
    m.texture = std::make_unique<WindowTexture>(sdl, m.window);
  m.text_from_keys = TextFromKeys(driver);
  sdl.ClearError();
  if (!m.FollowSurface())
    throw WindowUnusable("cannot draw in the window: " +
                         (m.texture ? m.draw_error
                                    : SdlReason(sdl, "giving the window its pixels", driver)));
  if (saver) m.FollowDisplays();
  if (options.kind == WindowOptions::Kind::kFullScreen || saver) sdl.ShowCursor(SDL_DISABLE);
  SDL_DisplayMode mode{};
  if (sdl.GetWindowDisplayMode(m.window, &mode) == 0 && mode.refresh_rate > 0) {
    m.refresh_ns = std::max<std::int64_t>(kFrameNs, 1'000'000'000 / mode.refresh_rate);
  }
  m.TakeSignals();
}

WindowConsole::~WindowConsole() { Close(); }

void WindowConsole::Close() {
  Impl& m = *impl_;
  if (m.closed) return;
  m.closed = true;
  CloseSpeaker();
  m.GiveSignalsBack();
  if (m.picture) m.picture->SetTarget(PixelTarget{});
  m.surface = nullptr;  // the window's, gone with it
  m.texture.reset();    // before its window
  m.mirrors.clear();
  if (m.window != nullptr) m.sdl.DestroyWindow(m.window);
  m.window = nullptr;
  if (m.video) m.sdl.QuitSubSystem(SDL_INIT_VIDEO);
  m.video = false;
  if (m.handed_over) EndXWatch();
}

RgbPicture WindowConsole::ReadBack(BlinkPhase phase) {
  Impl& m = *impl_;
  if (!m.FollowSurface() || m.surface == nullptr) return RgbPicture(0, 0);
  m.picture->Update(screen(), phase);
  m.Present();
  const SDL_Surface& surface = *m.surface;
  RgbPicture shown(surface.w, surface.h);
  m.sdl.ConvertPixels(surface.w, surface.h, surface.format->format, surface.pixels, surface.pitch,
                      SDL_PIXELFORMAT_RGB24, shown.pixels.data(), surface.w * 3);
  return shown;
}

// ---------------------------------------------------------------- waiting

void WindowConsole::ReadInput() { impl_->Pump(keys()); }

void WindowConsole::WaitUntil(std::int64_t deadline_ns) {
  Impl& m = *impl_;
  for (;;) {
    m.Render(screen(), NowNs());
    OpenSpeakerIfAsked();
    const std::int64_t now = NowNs();
    if (WaitOver(now, deadline_ns)) break;
    std::int64_t until = deadline_ns;
    if (m.picture->HasVisibleBlink()) {
      until = std::min(until, StartNs() + NextBlinkPhaseNs(now - StartNs()));
    }
    if (m.frame_waiting) until = std::min(until, m.NextPresentNs());
    if (m.fps) until = std::min(until, m.fps->NextUpdateNs());
    if (m.handed_over) {
      // Xlib may hold events it read while the frame went out: the poll would not see them.
      m.Pump(keys());
      if (m.surface_stale) until = std::min(until, m.NextPresentNs());
      const std::int64_t ms = (std::max<std::int64_t>(until - NowNs(), 0) + 999'999) / 1'000'000;
      if (m.WaitHandedOver(until == kForever ? -1 : static_cast<int>(std::min<std::int64_t>(ms, INT_MAX))))
        m.Pump(keys());
      continue;
    }
    SDL_Event event;
    int got = 0;
    if (until == kForever) {
      got = m.sdl.WaitEventTimeout(&event, -1);
    } else {
      // Whole milliseconds, rounded up: the wait never ends before its deadline.
      const std::int64_t ms = (std::max<std::int64_t>(until - now, 0) + 999'999) / 1'000'000;
      got = m.sdl.WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(ms, INT_MAX)));
    }
    if (got == 1) m.HandleEvent(keys(), event);
    m.Pump(keys());
  }
}

// Until the X connection has something, a signal came or `ms` (-1: no limit) is over.
// The window's destruction, told on a connection of its own, also ends the wait.
bool WindowConsole::Impl::WaitHandedOver(int ms) {
  // Negative descriptors are skipped.
  pollfd watched[3] = {{WakeFd(), POLLIN, 0},
                       {x_connection, POLLIN, 0},
                       {XWatchConnection(), POLLIN, 0}};
  const int ready = poll(watched, 3, ms);  // a signal here ends it too (EINTR)
  if (ready == 0) return false;
  if (watched[0].revents != 0) DrainWakePipe();
  if (watched[2].revents != 0) ReadXWatch();
  return true;
}

// Between waits, a frame shows the screen as it stands at the operation where it
// falls due, as a display scanning video memory would.
void WindowConsole::LookAtClock() {
  CheckEndingSignal();
  // A paced show's frames come when it has caught up (WaitForFrameOrKey).
  if (pacer().Paced()) return;
  Impl& m = *impl_;
  const std::int64_t now = NowNs();
  if (!m.frames.Due(now)) return;
  m.Pump(keys());
  m.Render(screen(), now);
}

}  // namespace dnasaver
