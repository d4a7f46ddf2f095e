// The Win32 console's windows as another program sees them: a preview in a parent of
// the settings' size, printed with PrintWindow as Windows prints a window for its
// thumbnails. Run under Wine on an X server, in one process: Wine cannot send a
// device context to another process's window.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "console/vga/built_in_font.h"
#include "console/vga/vga_palette.h"
#include "console/vga/window_picture.h"
#include "console/win32/win32_console.h"

namespace dnasaver {
namespace {

constexpr int kWidth = 152, kHeight = 112;

using Pixels = std::vector<std::uint32_t>;  // 0xRRGGBB, top row first

// The screen drawn by the window picture at the preview's size, as the saver scales it.
Pixels Model(const Screen& screen) {
  Pixels model(static_cast<std::size_t>(kWidth) * kHeight);
  PixelTarget target;
  target.pixels = reinterpret_cast<std::uint8_t*>(model.data());
  target.width = kWidth;
  target.height = kHeight;
  target.pitch = kWidth * 4;
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    const Rgb& c = kVgaPalette[i];
    target.palette[i] = static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue;
  }
  WindowPicture picture(BuiltInFont());
  picture.SetTarget(target);
  picture.Update(screen, BlinkPhase::kOn);
  return model;
}

// Fills `pixels` from a DIB section selected into a memory DC by `draw`.
template <typename Draw>
bool IntoDib(Pixels& pixels, Draw draw) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    DeleteDC(memory);
    return false;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool drawn = draw(memory);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  pixels.assign(first, first + static_cast<std::size_t>(kWidth) * kHeight);
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return drawn;
}

// The window's client area as it draws it when asked.
Pixels Printed(HWND window) {
  Pixels pixels;
  EXPECT_TRUE(IntoDib(pixels, [&](HDC dc) { return PrintWindow(window, dc, PW_CLIENTONLY) != FALSE; }));
  return pixels;
}

// What the window holds on the display.
Pixels OnDisplay(HWND window) {
  Pixels pixels;
  EXPECT_TRUE(IntoDib(pixels, [&](HDC dc) {
    HDC from = GetDC(window);
    const bool copied = BitBlt(dc, 0, 0, kWidth, kHeight, from, 0, 0, SRCCOPY) != FALSE;
    ReleaseDC(window, from);
    return copied;
  }));
  return pixels;
}

std::size_t Differ(const Pixels& a, const Pixels& b) {
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differ += a[i] != b[i];
  return differ + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

std::size_t Colours(const Pixels& pixels) { return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size(); }

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A frameless parent window of the settings' preview size, and the saver's preview in it.
class Win32PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = L"preview_parent";
    RegisterClassW(&window_class);
    parent_ = CreateWindowExW(0, L"preview_parent", L"preview parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                              0, 0, kWidth, kHeight, nullptr, nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr) << "no window: is there a display?";
    Win32Options options;
    options.kind = Win32Options::Kind::kPreview;
    options.parent = parent_;
    options.tones = false;
    console_ = std::make_unique<Win32Console>(options);
    preview_ = GetWindow(parent_, GW_CHILD);
    ASSERT_NE(preview_, nullptr);
  }
  void TearDown() override {
    console_.reset();
    if (parent_ != nullptr) DestroyWindow(parent_);
  }
  // Text in several colours, over more than one background.
  void Write(int row, const char* text) {
    for (int i = 0; i < 3; ++i) {
      console_->SetColour(10 + i, i);
      console_->Locate(row + 2 * i, 20 + 10 * i);
      console_->Put(text);
    }
  }

  HWND parent_ = nullptr;
  HWND preview_ = nullptr;
  std::unique_ptr<Win32Console> console_;
};

TEST_F(Win32PreviewTest, PrintWindowGetsTheScreenScaledToThePreview) {
  Write(5, "DOUBLE HELIX");
  const Pixels model = Model(console_->screen());
  ASSERT_GE(Colours(model), 4u) << "the model itself is too plain to tell a picture by";
  const Pixels printed = Printed(preview_);
  EXPECT_EQ(Differ(printed, model), 0u) << "of " << model.size() << " pixels, with " << Colours(printed)
                                         << " colours printed";
  // Printed again once the screen has changed: the screen now, not the first picture.
  Write(15, "ADENINE");
  const Pixels changed = Model(console_->screen());
  ASSERT_NE(Differ(changed, model), 0u);
  EXPECT_EQ(Differ(Printed(preview_), changed), 0u);
}

TEST_F(Win32PreviewTest, APrintLeavesTheWindowItsOwnChanges) {
  Pump();
  console_->SleepSeconds(1);  // the first frames drawn
  Write(5, "GUANINE");
  const Pixels model = Model(console_->screen());
  EXPECT_EQ(Differ(Printed(preview_), model), 0u);
  // The next frame puts on the window what the print saw first.
  console_->SleepSeconds(1);
  Pump();
  EXPECT_EQ(Differ(OnDisplay(preview_), model), 0u) << "the window missed what was printed";
}

}  // namespace
}  // namespace dnasaver
