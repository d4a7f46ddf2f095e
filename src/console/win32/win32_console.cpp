/*
 * Opens one or more Win32 windows, draws the text screen into a pixel buffer for each, and turns
 * window messages into keys or into the end of the program. Messages reach the instance through a
 * pointer kept in each window's user data. The handlers set `ended` instead of throwing, and Pump
 * throws ProgramEnd once the queue is drained. Drawing has two stages: each picture collects its
 * changes, then Render puts them on the windows at a limited rate. Every window has its own
 * picture and size, but all share the same screen, blink phase and frame timing.
 */
#include "console/win32/win32_console.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/frame_clock.h"
#include "console/pc_keys.h"
#include "console/saver_rule.h"
#include "console/vga/built_in_font.h"
#include "console/vga/vga_palette.h"
#include "console/vga/window_picture.h"
#include "console/win32/frame_timer.h"

namespace dnasaver {

namespace {

constexpr const wchar_t* kClassName = L"dnasaver";

// One window and the picture drawn into its pixels.
struct Surface {
  HWND window = nullptr;
  std::uint32_t id = 0;  // its name for the saver's rule
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  std::optional<WindowPicture> picture;
  bool stale = true;  // resized, or not drawn yet
};

// The PC's scan code of a key with no character, or 0.
unsigned char ScanCodeOf(WPARAM key) {
  using namespace pc_keys;
  switch (key) {
    case VK_UP: return kUp;
    case VK_DOWN: return kDown;
    case VK_LEFT: return kLeft;
    case VK_RIGHT: return kRight;
    case VK_HOME: return kHome;
    case VK_END: return kEnd;
    case VK_PRIOR: return kPageUp;
    case VK_NEXT: return kPageDown;
    case VK_INSERT: return kInsert;
    case VK_DELETE: return kDelete;
    case VK_CLEAR: return kCentre;
    case VK_F11: return kF11;
    case VK_F12: return kF12;
    default:
      // F1 to F10 are taken as one consecutive run, so VK_F3 becomes kF1 + 2. F11 and F12 lie
      // outside that run and have cases of their own.
      if (key >= VK_F1 && key <= VK_F10) return static_cast<unsigned char>(kF1 + (key - VK_F1));
      return 0;
  }
}

SaverEvent Event(SaverEvent::Kind kind, std::uint32_t window) {
  SaverEvent event;
  event.kind = kind;
  event.window = window;
  return event;
}

}  // namespace

struct Win32Console::Impl {
  explicit Impl(Win32Console& console) : owner(console) {}
  Win32Console& owner;
  Win32Options options;
  std::vector<Surface> surfaces;
  FrameTimer timer;
  FrameClock frames;
  SaverRule rule;
  bool ended = false;  // closed, or the saver's rule says the user is back
  int end_status = 0;
  bool closed = false;
  bool full_screen = false;
  WINDOWPLACEMENT placement{};
  // Far in the past, so the first frame is never held back by the rate limit in Render.
  std::int64_t last_present_ns = INT64_MIN / 2;
  // Set when a picture has changes its window does not show yet, and cleared once Render has put
  // them there. It outlives a single call, so a frame held back by the rate limit is not lost.
  bool frame_waiting = false;
  // Scratch list filled and read within one Show call, kept here so its memory is reused.
  std::vector<PictureRect> changes;

  bool Saver() const { return options.kind == Win32Options::Kind::kSaver; }
  // Returns null for a window whose handle is not stored yet, which is the case for messages sent
  // while CreateWindowExW is still running.
  Surface* Find(HWND window) {
    for (Surface& surface : surfaces)
      if (surface.window == window) return &surface;
    return nullptr;
  }
  void Open(const Win32Options& options);
  HWND MakeWindow(DWORD style, DWORD ex_style, RECT area, HWND parent);
  void Follow(Surface& surface);
  // What Show puts: the picture's changes since the last time, or all of it, on the
  // window (its changes taken with it) or into another device context (left waiting).
  enum class Bands { kChanges, kWhole, kCopy };
  void Show(Surface& surface, HDC dc, Bands bands);
  void Render(std::int64_t now);
  void Pump();
  void Key(KeyText key) {
    owner.keys().Push(key);
    owner.KeyRead(NowNs());
  }
  // `ended` is only ever set, so a later harmless event cannot take the decision back.
  void SaverEventCame(const SaverEvent& event) {
    if (rule.Ends(event)) ended = true;
  }
  void ToggleFullScreen(HWND window);
  LRESULT Message(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
};

LRESULT CALLBACK Win32Console::Impl::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // WM_NCCREATE carries the `this` that MakeWindow gave to CreateWindowExW. Messages that come
  // before it, or after Close has zeroed the pointer, find null below and get Windows' default
  // handling.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (impl == nullptr) return DefWindowProcW(window, message, w, l);
  return impl->Message(window, message, w, l);
}

LRESULT Win32Console::Impl::Message(HWND window, UINT message, WPARAM w, LPARAM l) {
  Surface* surface = Find(window);
  // Surface ids start at 1, so 0 stands for a window with no surface found.
  const std::uint32_t id = surface != nullptr ? surface->id : 0;
  switch (message) {
    case WM_SIZE:
      if (surface != nullptr) surface->stale = true;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also marks the window as painted; without it Windows would keep sending
      // WM_PAINT.
      HDC dc = BeginPaint(window, &paint);
      if (surface != nullptr && surface->picture) {
        // The buffer must match the client size before the picture is updated and copied, because
        // a resize only marks the surface as stale.
        Follow(*surface);
        surface->picture->Update(owner.screen(), BlinkPhaseAt(NowNs() - owner.StartNs()));
        Show(*surface, dc, Bands::kWhole);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // The picture into someone else's device context (PrintWindow, thumbnails; WM_PRINT
      // comes here through DefWindowProc). The window's own changes stay waiting for it.
      if (surface != nullptr && surface->picture) {
        Follow(*surface);
        // Changes found here have not reached the window, so Render must present them even if its
        // own Update finds nothing new.
        if (surface->picture->Update(owner.screen(), BlinkPhaseAt(NowNs() - owner.StartNs())))
          frame_waiting = true;
        Show(*surface, reinterpret_cast<HDC>(w), Bands::kCopy);
      }
      return 0;
    case WM_ERASEBKGND: return 1;  // the picture covers all of it, bars included
    case WM_SETCURSOR:
      if (Saver() && LOWORD(l) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      ended = true;
      return 0;
    case WM_DESTROY:
      // A preview's window goes with its parent.
      if (surface != nullptr) surface->window = nullptr;
      ended = true;
      return 0;
    case WM_SYSCOMMAND:
      // Windows' own saver, or the monitor's power saving, is not to start over this one.
      if (Saver() && ((w & 0xFFF0) == SC_SCREENSAVE || (w & 0xFFF0) == SC_MONITORPOWER)) return 0;
      break;
    case WM_ACTIVATEAPP:
      if (Saver())
        SaverEventCame(Event(w ? SaverEvent::Kind::kFocusGained : SaverEvent::Kind::kFocusLost, id));
      break;
    case WM_SHOWWINDOW:
      if (Saver() && w) SaverEventCame(Event(SaverEvent::Kind::kWindowShown, id));
      break;
    case WM_MOUSEMOVE:
      if (Saver()) {
        SaverEvent event = Event(SaverEvent::Kind::kMotion, id);
        // Mouse coordinates are signed 16-bit values: 0xFFFF has to become -1, not 65535.
        event.x = static_cast<short>(LOWORD(l));
        event.y = static_cast<short>(HIWORD(l));
        SaverEventCame(event);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      if (Saver()) SaverEventCame(Event(SaverEvent::Kind::kButton, id));
      return 0;
    case WM_KEYDOWN:
    // F10 arrives as WM_SYSKEYDOWN even without Alt, so both messages share this path.
    case WM_SYSKEYDOWN:
      if (Saver()) {
        SaverEventCame(Event(SaverEvent::Kind::kKey, id));
        return 0;
      }
      if (options.kind != Win32Options::Kind::kWindow) return 0;
      if (w == VK_RETURN && (HIWORD(l) & KF_ALTDOWN) != 0) {
        // Auto-repeat is swallowed, so holding Alt+Enter switches once instead of flickering
        // between the two modes.
        if ((HIWORD(l) & KF_REPEAT) == 0) ToggleFullScreen(window);
        return 0;
      }
      if (const unsigned char scan = ScanCodeOf(w)) {
        Key(KeyText::Extended(scan));
        return 0;
      }
      if (message == WM_SYSKEYDOWN && w == VK_F4) break;  // Alt+F4 closes the window
      break;  // the character, if any, comes as WM_CHAR
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (Saver()) {
        SaverEventCame(Event(SaverEvent::Kind::kKey, id));
        return 0;
      }
      break;
    case WM_CHAR:
      // Ctrl+C ends the window as it ends a console program, whose status says so.
      if (options.kind == Win32Options::Kind::kWindow && w == 3) {
        end_status = static_cast<int>(STATUS_CONTROL_C_EXIT);
        ended = true;
        return 0;
      }
      // Only 7-bit characters pass: Enter (13) and Backspace (8) go through, while 233 is dropped.
      // Keys with a scan code in ScanCodeOf produce no WM_CHAR, so none is pushed twice.
      if (options.kind == Win32Options::Kind::kWindow && w > 0 && w < 128)
        Key(KeyText::Char(static_cast<unsigned char>(w)));
      return 0;
    case WM_SYSCHAR:
      if (Saver()) return 0;
      break;
    default: break;
  }
  return DefWindowProcW(window, message, w, l);
}

// `area` is the outer rectangle, frame included. The last argument is what Procedure picks up at
// WM_NCCREATE.
HWND Win32Console::Impl::MakeWindow(DWORD style, DWORD ex_style, RECT area, HWND parent) {
  return CreateWindowExW(ex_style, kClassName, L"dnasaver", style, area.left, area.top,
                         area.right - area.left, area.bottom - area.top, parent, nullptr,
                         GetModuleHandleW(nullptr), this);
}

// Works out one rectangle per window for the chosen kind, then creates the windows. If it throws
// halfway, the constructor's Close destroys the windows already made.
void Win32Console::Impl::Open(const Win32Options& given) {
  options = given;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // Any change of width or height invalidates the whole window, so the picture is repainted in
  // full at its new place and not just along the uncovered edge.
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &Impl::Procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(1));
  window_class.hCursor = Saver() ? nullptr : LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = nullptr;
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);  // fails harmlessly when it is already there

  std::vector<RECT> areas;
  DWORD style = 0, ex_style = 0;
  HWND parent = nullptr;
  switch (options.kind) {
    case Win32Options::Kind::kSaver:
      // Every monitor gets a window of its own, the picture centred on each.
      EnumDisplayMonitors(
          nullptr, nullptr,
          [](HMONITOR, HDC, LPRECT rect, LPARAM list) -> BOOL {
            // Rectangles are in virtual-screen coordinates, so a monitor left of the primary one
            // has a negative left edge. Returning TRUE keeps the enumeration going.
            reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&areas));
      if (areas.empty())
        areas.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
      style = WS_POPUP | WS_VISIBLE;
      ex_style = WS_EX_TOPMOST;
      break;
    case Win32Options::Kind::kPreview: {
      RECT client{};
      if (!GetClientRect(options.parent, &client)) throw Win32Unusable("no window to preview in");
      // A client rectangle starts at 0, 0 and a child is placed relative to its parent's client
      // area, so the rectangle serves unchanged as the child's position.
      areas.push_back(client);
      style = WS_CHILD | WS_VISIBLE;
      parent = options.parent;
      break;
    }
    case Win32Options::Kind::kWindow: {
      // The largest whole multiple of 720 by 540 that leaves room on the desktop.
      RECT work{0, 0, 800, 600};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      int scale = 1;
      // A work area of 2560 by 1400 allows 2304 by 1260: scale 2 needs 1440 by 1080 and fits,
      // scale 3 needs 2160 by 1620 and is too tall, so the result is 2. The scale never drops
      // below 1, even on a smaller desktop.
      while (720 * (scale + 1) <= (work.right - work.left) * 9 / 10 &&
             540 * (scale + 1) <= (work.bottom - work.top) * 9 / 10)
        ++scale;
      style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
      RECT area{0, 0, 720 * scale, 540 * scale};
      // Grows the client size to the outer size. The corner moves to negative coordinates, so only
      // the width and height are used afterwards.
      AdjustWindowRectEx(&area, style, FALSE, 0);
      const int width = area.right - area.left, height = area.bottom - area.top;
      const int left = work.left + ((work.right - work.left) - width) / 2;
      const int top = work.top + ((work.bottom - work.top) - height) / 2;
      areas.push_back({left, top, left + width, top + height});
      break;
    }
  }
  // All surfaces exist before the first window does: creating a window already sends messages that
  // search this vector, and a later resize would invalidate the references into it.
  surfaces.resize(areas.size());
  for (std::size_t i = 0; i < areas.size(); ++i) {
    Surface& surface = surfaces[i];
    surface.id = static_cast<std::uint32_t>(i + 1);
    surface.picture.emplace(BuiltInFont());
    surface.window = MakeWindow(style, ex_style, areas[i], parent);
    if (surface.window == nullptr) throw Win32Unusable("cannot open a window");
  }
  if (Saver()) {
    ShowCursor(FALSE);
    SetForegroundWindow(surfaces.front().window);
  }
  // Sends WM_PAINT directly instead of waiting for the message loop, so the windows have a picture
  // before the constructor goes on.
  for (Surface& surface : surfaces) UpdateWindow(surface.window);
}

// The picture draws into pixels of the window's client size.
void Win32Console::Impl::Follow(Surface& surface) {
  if (!surface.stale || surface.window == nullptr) return;
  surface.stale = false;
  RECT client{};
  GetClientRect(surface.window, &client);
  surface.width = std::max<int>(client.right - client.left, 0);
  surface.height = std::max<int>(client.bottom - client.top, 0);
  // The picture lets go of the old buffer first, since assign may free the memory it points to.
  surface.picture->SetTarget(PixelTarget{});
  surface.pixels.assign(static_cast<std::size_t>(surface.width) * surface.height, 0);
  // A minimised window has an empty client area. The picture then stays without a target and Show
  // does nothing, until the WM_SIZE of the restore makes the surface stale again.
  if (surface.pixels.empty()) return;
  PixelTarget target;
  target.pixels = reinterpret_cast<std::uint8_t*>(surface.pixels.data());
  target.width = surface.width;
  target.height = surface.height;
  // Four bytes per pixel already meet the DIB rule that rows are multiples of four bytes, so there
  // is no padding.
  target.pitch = surface.width * 4;
  target.bytes_per_pixel = 4;
  // A DIB's 32-bit pixels: blue, green, red, unused, lowest byte first.
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    const Rgb& colour = kVgaPalette[i];
    // Red 170, green 85, blue 0 gives 0x00AA5500, which lies in memory as 00 55 AA 00.
    target.palette[i] = static_cast<std::uint32_t>(colour.red) << 16 |
                        static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
  }
  target.black = 0;
  surface.picture->SetTarget(target);
}

void Win32Console::Impl::Show(Surface& surface, HDC dc, Bands bands) {
  if (surface.pixels.empty()) return;
  // For kWhole the changes are taken and then replaced by one full rectangle, so they are not sent
  // a second time. For kCopy they stay in the picture.
  if (bands != Bands::kCopy) surface.picture->TakeChanges(changes);
  if (bands != Bands::kChanges) changes.assign(1, {0, 0, surface.width, surface.height});
  // Each change as a band of whole rows of its own, top row first, put 1:1: no
  // stretching by GDI, whatever the source coordinates of a bottom-up DIB would mean.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = surface.width;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  for (const PictureRect& rect : changes) {
    // A negative height tells GDI that the rows run from top to bottom.
    info.bmiHeader.biHeight = -rect.height;
    // The band keeps the full row width, and the source x picks the columns. In a surface 720
    // wide, a change at x 80, y 32 starts its band at pixel 32 * 720 = 23040 and reads from column
    // 80.
    const std::uint32_t* band = surface.pixels.data() + static_cast<std::size_t>(rect.y) * surface.width;
    SetDIBitsToDevice(dc, rect.x, rect.y, static_cast<DWORD>(rect.width),
                      static_cast<DWORD>(rect.height), rect.x, 0, 0, static_cast<UINT>(rect.height),
                      band, &info, DIB_RGB_COLORS);
  }
}

// Updates every open window's picture on each call, but presents no sooner than three quarters of
// a frame after the last time. Changes that come too early stay in the pictures, and WaitUntil
// wakes up for them.
void Win32Console::Impl::Render(std::int64_t now) {
  const BlinkPhase phase = BlinkPhaseAt(now - owner.StartNs());
  for (Surface& surface : surfaces) {
    if (surface.window == nullptr) continue;
    Follow(surface);
    if (surface.picture->Update(owner.screen(), phase)) frame_waiting = true;
  }
  if (!frame_waiting || now < last_present_ns + kFrameNs * 3 / 4) return;
  for (Surface& surface : surfaces) {
    if (surface.window == nullptr) continue;
    HDC dc = GetDC(surface.window);
    Show(surface, dc, Bands::kChanges);
    ReleaseDC(surface.window, dc);
  }
  // GDI may batch drawing calls; flushing carries them out now and not at some later call.
  GdiFlush();
  frame_waiting = false;
  last_present_ns = now;
}

void Win32Console::Impl::ToggleFullScreen(HWND window) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  if (!full_screen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    placement.length = sizeof placement;
    // The placement holds the normal position and whether the window was maximised, for the way
    // back. If either query fails, nothing has been changed yet and the mode stays as it was.
    if (!GetWindowPlacement(window, &placement) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
      return;
    SetWindowLongPtrW(window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    SetWindowLongPtrW(window, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
    SetWindowPlacement(window, &placement);
    // Moves and resizes nothing: SWP_FRAMECHANGED makes Windows work out the frame again for the
    // changed style.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  full_screen = !full_screen;
  // ShowCursor counts up and down, so each switch to full screen must be matched by one back.
  ShowCursor(full_screen ? FALSE : TRUE);
}

// Empties the whole queue before looking at `ended`, so the exception leaves through ReadInput,
// WaitUntil or LookAtClock, never from a handler.
void Win32Console::Impl::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) ended = true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The parent is polled as well, so the preview ends even if no message told it that the parent
  // has gone.
  if (options.kind == Win32Options::Kind::kPreview && !IsWindow(options.parent)) ended = true;
  // Thrown here, outside the window procedure: an exception must not cross Windows' frames.
  if (ended) throw ProgramEnd{end_status};
}

Win32Console::Win32Console(const Win32Options& options) : impl_(std::make_unique<Impl>(*this)) {
  try {
    impl_->Open(options);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the windows have to
    // be closed here, while the Impl they point to still exists.
    Close();
    throw;
  }
  StartClock();
}

Win32Console::~Win32Console() { Close(); }

void Win32Console::PrepareTones() {
  if (impl_->options.tones) RealTimeConsole::PrepareTones();
}

// Can be called more than once; the destructor calls it again after an explicit Close.
void Win32Console::Close() {
  Impl& m = *impl_;
  if (m.closed) return;
  m.closed = true;
  CloseSpeaker();
  for (Surface& surface : m.surfaces) {
    if (surface.window != nullptr) {
      // Cut off first, so the WM_DESTROY that DestroyWindow sends gets default handling and does
      // not reach Message.
      SetWindowLongPtrW(surface.window, GWLP_USERDATA, 0);
      DestroyWindow(surface.window);
    }
    surface.window = nullptr;
  }
  if (m.Saver()) ShowCursor(TRUE);
}

void Win32Console::ReadInput() { impl_->Pump(); }

// Sleeps in stretches, each ending at the earliest of the deadline, the next blink change and the
// moment a held-back frame may be shown. With the deadline 50 ms away and a blink due in 30 ms, it
// wakes after 30, draws the new phase and sleeps again. A message that ends the program leaves the
// loop through Pump's exception.
void Win32Console::WaitUntil(std::int64_t deadline_ns) {
  Impl& m = *impl_;
  for (;;) {
    m.Render(NowNs());
    OpenSpeakerIfAsked();
    // Read again, because drawing and opening the speaker take time.
    const std::int64_t now = NowNs();
    if (WaitOver(now, deadline_ns)) break;
    std::int64_t until = deadline_ns;
    for (const Surface& surface : m.surfaces)
      if (surface.picture && surface.picture->HasVisibleBlink())
        until = std::min(until, StartNs() + NextBlinkPhaseNs(now - StartNs()));
    if (m.frame_waiting) until = std::min(until, m.last_present_ns + kFrameNs * 3 / 4);
    m.timer.WaitForMessages(until);
    m.Pump();
  }
}

// Keeps the windows answering and up to date while the program runs on without waiting, at the
// pace `frames` allows. Messages go first, so a resize or key is handled before the drawing.
void Win32Console::LookAtClock() {
  if (pacer().Paced()) return;
  Impl& m = *impl_;
  const std::int64_t now = NowNs();
  if (!m.frames.Due(now)) return;
  m.Pump();
  m.Render(now);
}

}  // namespace dnasaver
