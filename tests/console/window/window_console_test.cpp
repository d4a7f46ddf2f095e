// The window's picture, read back from SDL's offscreen video driver and checked cell
// by cell against the screen model and the font's bitmaps; where the picture goes in
// windows of other sizes; when blinking needs a new frame.
#include "console/window/window_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/vga/built_in_font.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_palette.h"
#include "console/vga/window_picture.h"
#include "console/window/window_fps.h"

namespace dnasaver {
namespace {

TEST(FitPicture, KeepsTheFourByThreeShapeAtTheLargestScaleThatFits) {
  struct Case {
    int width, height;
    PictureRect expected;
  };
  const Case cases[] = {
      {720, 540, {0, 0, 720, 540}},        // scale 1: 400 rows stretched 1.35 times
      {1024, 768, {0, 0, 1024, 768}},      // larger than the picture, fractional scale
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {1000, 540, {140, 0, 720, 540}},
      {720, 1000, {0, 230, 720, 540}},  // tall: bars above and below
      {360, 270, {0, 0, 360, 270}},     // a preview pane: scaled down, not cropped
      {200, 100, {33, 0, 133, 100}},
      {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

TEST(BlinkPhase, FlipsAboutTwiceASecond) {
  EXPECT_EQ(BlinkPhaseAt(0), BlinkPhase::kOn);
  EXPECT_EQ(BlinkPhaseAt(kBlinkPhaseNs - 1), BlinkPhase::kOn);
  EXPECT_EQ(BlinkPhaseAt(kBlinkPhaseNs), BlinkPhase::kOff);
  EXPECT_EQ(BlinkPhaseAt(2 * kBlinkPhaseNs), BlinkPhase::kOn);
  const double hertz = 1e9 / (2.0 * kBlinkPhaseNs);
  EXPECT_GT(hertz, 1.5);
  EXPECT_LT(hertz, 2.5);
}

// Every character from 32 to 255 in changing colours, and a few blinking cells.
template <typename Target>
void DrawTestScreen(Target& target) {
  target.ClearScreen();
  int character = 32;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; column += 8) {
      const int foreground = (row + column) % 16 + ((row * column) % 7 == 0 ? 16 : 0);
      const int background = (row * 3 + column) % 16;
      target.SetColour(foreground,
                       (foreground & 15) == background ? (background + 1) % 16 : background);
      target.Locate(row, column);
      std::string text;
      for (int i = 0; i < 8; ++i) {
        text += static_cast<char>(character);
        character = character == 255 ? 32 : character + 1;
      }
      target.Put(text);
    }
  }
}

// Window pixels in memory, as a display of 1 to 4 bytes a pixel would have them: each
// colour a value whose bytes all differ from the others', the bars a value of their own.
class PixelMemory {
 public:
  PixelMemory(int width, int height, int bytes = 4)
      : width_(width), height_(height), bytes_(bytes), pitch_(width * bytes + 12),
        data_(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height)) {}
  PixelTarget Target() {
    PixelTarget target;
    target.pixels = data_.data();
    target.width = width_;
    target.height = height_;
    target.pitch = pitch_;
    target.bytes_per_pixel = bytes_;
    for (std::uint32_t i = 0; i < 16; ++i) target.palette[i] = Masked(Colour(i));
    target.black = Masked(0x7E6E5E4E);
    return target;
  }
  static std::uint32_t Colour(std::uint32_t index) {
    return (index + 1) | (index + 17) << 8 | (index + 33) << 16 | (index + 49) << 24;
  }
  std::uint32_t Masked(std::uint32_t value) const {
    return bytes_ == 4 ? value : value & ((1u << (8 * bytes_)) - 1);
  }
  std::uint32_t At(int x, int y) const {
    std::uint32_t value = 0;
    const std::uint8_t* p = &data_[static_cast<std::size_t>(y * pitch_ + x * bytes_)];
    for (int b = 0; b < bytes_; ++b) value |= static_cast<std::uint32_t>(p[b]) << (8 * b);
    return value;
  }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& data() const { return data_; }
  // Whether pixel (x, y) is as in `before`, a copy of data().
  bool Unchanged(const std::vector<std::uint8_t>& before, int x, int y) const {
    const auto at = static_cast<std::ptrdiff_t>(y * pitch_ + x * bytes_);
    return std::equal(before.begin() + at, before.begin() + at + bytes_, data_.begin() + at);
  }

 private:
  int width_, height_, bytes_, pitch_;
  std::vector<std::uint8_t> data_;
};

std::uint32_t IndexOf(const Rgb& colour) {
  for (std::uint32_t i = 0; i < 16; ++i)
    if (kVgaPalette[i] == colour) return i;
  return 99;
}

// A line of text over the picture: its first glyph's top left in window pixels, and
// the window pixels a font pixel, each way. Glyphs stand a cell's nine pixels apart.
struct Overlay {
  std::string text;
  int x = 0, y = 0, scale = 1;
  bool Lit(const VgaFont& font, int wx, int wy) const {
    if (wx < x || wy < y || wy >= y + kCellHeight * scale) return false;
    const int slot = (wx - x) / (kCellWidth * scale);
    const int column = (wx - x) % (kCellWidth * scale) / scale;
    if (slot >= static_cast<int>(text.size()) || column >= 8) return false;
    const auto bits = font[static_cast<std::uint8_t>(text[static_cast<std::size_t>(slot)])]
                          [static_cast<std::size_t>((wy - y) / scale)];
    return (bits & (0x80u >> column)) != 0;
  }
};

// The window pixels must be the VGA picture of the screen (console/vga's, as the README's
// pictures have it) scaled by nearest neighbour, each window pixel the picture pixel
// under its centre, on bars of black; where an overlay's glyphs are lit, bright white.
void ExpectScaledPicture(const PixelMemory& memory, const PixelTarget& target,
                         const Screen& screen, const VgaFont& font, BlinkPhase phase,
                         const Overlay* overlay = nullptr) {
  const RgbPicture picture = DrawScreen(screen, font, phase);
  const PictureRect shown = FitPicture(memory.width(), memory.height());
  int wrong = 0;
  for (int y = 0; y < memory.height() && wrong < 5; ++y) {
    for (int x = 0; x < memory.width() && wrong < 5; ++x) {
      const bool inside = x >= shown.x && x < shown.x + shown.width && y >= shown.y &&
                          y < shown.y + shown.height;
      std::uint32_t expected = target.black;
      int px = -1, py = -1;
      if (inside) {
        px = static_cast<int>((x - shown.x + 0.5) * kPictureWidth / shown.width);
        py = static_cast<int>((y - shown.y + 0.5) * kPictureHeight / shown.height);
        expected = target.palette[IndexOf(picture.At(px, py))];
        if (overlay != nullptr && overlay->Lit(font, x, y)) expected = target.palette[15];
      }
      const std::uint32_t got = memory.At(x, y);
      if (got == expected) continue;
      ++wrong;
      ADD_FAILURE() << memory.width() << "x" << memory.height() << " window pixel (" << x << ", "
                    << y << ") shows " << std::hex << got << " for " << expected << std::dec
                    << (inside ? " at picture pixel (" + std::to_string(px) + ", " +
                                     std::to_string(py) + ")"
                               : std::string(" in the bars"));
    }
  }
}

class WindowPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_.emplace(BuiltInFont()); }
  static std::optional<VgaFont> font_;
};
std::optional<VgaFont> WindowPictureTest::font_;

// Every size from a single pixel to wider than the masks reach (cells of more than 64
// pixels), fractional scales that give cells of several widths, letterboxed either way.
TEST_F(WindowPictureTest, DrawsTheVgaPictureScaledIntoWindowsOfAnySize) {
  const std::pair<int, int> sizes[] = {
      {720, 540}, {1280, 1024}, {1920, 1080}, {1000, 540}, {720, 1000}, {640, 480}, {360, 270},
      {200, 100}, {79, 59},     {1, 1},       {2, 1},      {1001, 751}, {1366, 768}, {5200, 3900},
  };
  Screen screen;
  DrawTestScreen(screen);
  for (const auto& [width, height] : sizes) {
    PixelMemory memory(width, height);
    WindowPicture picture(*font_);
    picture.SetTarget(memory.Target());
    for (const BlinkPhase phase : {BlinkPhase::kOn, BlinkPhase::kOff, BlinkPhase::kOn}) {
      SCOPED_TRACE(phase == BlinkPhase::kOn ? "blink on" : "blink off");
      picture.Update(screen, phase);
      ExpectScaledPicture(memory, memory.Target(), screen, *font_, phase);
    }
  }
}

TEST_F(WindowPictureTest, DrawsInDisplaysOfOneToFourBytesAPixel) {
  Screen screen;
  DrawTestScreen(screen);
  for (const int bytes : {1, 2, 3, 4}) {
    for (const auto& [width, height] : {std::pair{1001, 751}, std::pair{333, 250}}) {
      PixelMemory memory(width, height, bytes);
      WindowPicture picture(*font_);
      picture.SetTarget(memory.Target());
      picture.Update(screen, BlinkPhase::kOn);
      SCOPED_TRACE(std::to_string(bytes) + " bytes a pixel");
      ExpectScaledPicture(memory, memory.Target(), screen, *font_, BlinkPhase::kOn);
    }
  }
}

// A cell is drawn again only when what it shows changes: a blank glyph, a glyph in its
// background colour, or a blinking glyph in the off phase shows its background alone.
TEST_F(WindowPictureTest, CellsThatShowTheSameAreNotDrawnAgain) {
  struct Case {
    const char* name;
    int foreground, background;
    char character;
    int new_foreground, new_background;
    char new_character;
    BlinkPhase phase;
    bool drawn;
  };
  constexpr auto kOn = BlinkPhase::kOn, kOff = BlinkPhase::kOff;
  const Case cases[] = {
      {"a space in another foreground", 7, 1, ' ', 14, 1, ' ', kOn, false},
      {"a blank glyph for a space", 7, 1, ' ', 12, 1, '\0', kOn, false},
      {"glyphs in their background colour", 1, 1, 'A', 17, 1, 'B', kOn, false},
      {"a glyph in its background for a space", 7, 1, ' ', 1, 1, 'Z', kOn, false},
      {"a blinking space", 7, 1, ' ', 23, 1, ' ', kOn, false},
      {"blink, in the on phase", 7, 1, 'A', 23, 1, 'A', kOn, false},
      {"blink, in the off phase", 7, 1, 'A', 23, 1, 'A', kOff, true},
      {"a hidden blink for a space", 7, 1, ' ', 30, 1, 'G', kOff, false},
      {"a space in another background", 7, 1, ' ', 7, 2, ' ', kOn, true},
      {"a glyph in another foreground", 7, 1, 'A', 15, 1, 'A', kOn, true},
      {"another glyph", 7, 1, 'A', 7, 1, 'C', kOn, true},
      {"a glyph for a space", 7, 1, ' ', 7, 1, 'T', kOn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelMemory memory(720, 540);
    WindowPicture picture(*font_);
    picture.SetTarget(memory.Target());
    Screen screen;
    screen.SetColour(c.foreground, c.background);
    screen.Locate(12, 40);
    screen.Put(std::string(1, c.character));
    picture.Update(screen, c.phase);
    std::vector<PictureRect> rects;
    picture.TakeChanges(rects);
    screen.SetColour(c.new_foreground, c.new_background);
    screen.Locate(12, 40);
    screen.Put(std::string(1, c.new_character));
    const std::vector<std::uint8_t> before = memory.data();
    EXPECT_EQ(picture.Update(screen, c.phase), c.drawn);
    picture.TakeChanges(rects);
    EXPECT_EQ(rects.empty(), !c.drawn);
    if (!c.drawn) {
      EXPECT_TRUE(memory.data() == before) << "pixels changed";
    }
    ExpectScaledPicture(memory, memory.Target(), screen, *font_, c.phase);
  }
}

// Show D's clears: a screen of spaces in one background, whatever the foreground.
TEST_F(WindowPictureTest, AClearInAnotherForegroundDrawsNothing) {
  PixelMemory memory(1280, 1024);
  WindowPicture picture(*font_);
  picture.SetTarget(memory.Target());
  Screen screen;
  std::vector<PictureRect> rects;
  for (int foreground = 0; foreground < 16; ++foreground) {
    screen.SetColour(foreground, 0);
    screen.ClearScreen();
    EXPECT_EQ(picture.Update(screen, BlinkPhase::kOn), foreground == 0) << foreground;
    picture.TakeChanges(rects);
  }
  EXPECT_TRUE(rects.empty());
}

// A new blink phase needs a frame only when a cell that can be seen blinks.
TEST_F(WindowPictureTest, RedrawsForTheBlinkPhaseOnlyWhenAVisibleCellBlinks) {
  struct Case {
    int foreground, background;
    const char* text;
    bool visible;
  };
  const Case cases[] = {
      {16, 0, "ACGT", false},  // black on black, as the show blinks
      {17, 1, "ACGT", false},  // blue on blue
      {30, 1, "    ", false},  // a blank glyph
      {30, 1, "ACGT", true},   // yellow on blue
      {14, 1, "ACGT", false},  // not blinking
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.SetColour(c.foreground, c.background);
    screen.Locate(5, 10);
    screen.Put(c.text);
    PixelMemory memory(720, 540);
    WindowPicture picture(*font_);
    picture.SetTarget(memory.Target());
    EXPECT_TRUE(picture.Update(screen, BlinkPhase::kOn));
    EXPECT_EQ(picture.HasVisibleBlink(), c.visible) << c.foreground << " on " << c.background;
    EXPECT_EQ(picture.Update(screen, BlinkPhase::kOff), c.visible)
        << c.foreground << " on " << c.background;
    EXPECT_FALSE(picture.Update(screen, BlinkPhase::kOff)) << "nothing changed";
  }
}

bool Inside(const PictureRect& rect, int x, int y) {
  return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

// What goes to the display: every pixel that changed lies in a rectangle taken, a
// whole screen of change is one rectangle, and a few scattered words are a few small ones.
TEST_F(WindowPictureTest, TheChangedRectanglesCoverEveryChangedPixel) {
  for (const auto& [width, height] : {std::pair{1000, 540}, std::pair{1366, 768}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    PixelMemory memory(width, height);
    WindowPicture picture(*font_);
    picture.SetTarget(memory.Target());
    Screen screen;
    DrawTestScreen(screen);
    picture.Update(screen, BlinkPhase::kOn);
    std::vector<PictureRect> rects;
    picture.TakeChanges(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (PictureRect{0, 0, width, height})) << "a new target goes whole";

    std::uint32_t seed = 12345;
    const auto next = [&seed](int below) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    for (int round = 0; round < 20; ++round) {
      for (int word = 0; word < 1 + round % 6; ++word) {
        screen.SetColour(next(32), next(8));
        screen.Locate(1 + next(kRows), 1 + next(kColumns - 10));
        screen.Put(std::string(static_cast<std::size_t>(1 + next(9)), static_cast<char>('A' + next(26))));
      }
      const std::vector<std::uint8_t> before = memory.data();
      const BlinkPhase phase = round % 3 == 0 ? BlinkPhase::kOff : BlinkPhase::kOn;
      picture.Update(screen, phase);
      picture.TakeChanges(rects);
      ExpectScaledPicture(memory, memory.Target(), screen, *font_, phase);
      int uncovered = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          if (memory.Unchanged(before, x, y)) continue;
          if (std::none_of(rects.begin(), rects.end(),
                           [&](const PictureRect& rect) { return Inside(rect, x, y); }))
            ++uncovered;
        }
      EXPECT_EQ(uncovered, 0) << "round " << round << ": changed pixels no rectangle covers";
      for (const PictureRect& rect : rects) {
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, width);
        EXPECT_LE(rect.y + rect.height, height);
      }
    }

    // A few words: a few rectangles, far from the whole picture.
    screen.SetColour(14, 1);
    screen.Locate(3, 5);
    screen.Put("A");
    screen.Locate(3, 7);
    screen.Put("B");  // two columns on: joined with the A
    screen.Locate(4, 5);
    screen.Put("CDE");  // the same columns below: the same rectangle, taller
    screen.Locate(3, 40);
    screen.Put("F");
    picture.Update(screen, BlinkPhase::kOn);
    picture.TakeChanges(rects);
    const PictureRect shown = picture.Shown();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE(Inside(rects[0], shown.x + 4 * shown.width / 80 + 1, shown.y + 3 * shown.height / 25 + 1));
    EXPECT_TRUE(Inside(rects[0], shown.x + 7 * shown.width / 80 - 1, shown.y + 4 * shown.height / 25 - 1));
    EXPECT_LT(rects[0].width * rects[0].height + rects[1].width * rects[1].height,
              shown.width * shown.height / 100);

    // The whole screen anew: one rectangle, the picture's.
    screen.SetColour(2, 5);
    screen.ClearScreen();
    screen.SetColour(15, 4);
    for (int row = 1; row <= kRows; ++row) {
      screen.Locate(row, 1);
      screen.Put(std::string(kColumns, static_cast<char>('A' + row)));
    }
    picture.Update(screen, BlinkPhase::kOn);
    picture.TakeChanges(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], shown);
  }
}

// -fps's line over the bottom-left corner: drawn over the cells, kept on top when they
// change under it, and gone without a trace when it changes or goes.
TEST_F(WindowPictureTest, TheOverlayLineStaysOnTopInTheBottomLeftCorner) {
  struct Case {
    int width, height;
    Overlay at;  // where the first glyph's top left must be, and the scale
  };
  const Case cases[] = {
      {720, 540, {"", 10, 514, 1}},     // 10 pixels in from the corner
      {1000, 540, {"", 150, 514, 1}},   // the picture's corner, not the window's
      {1366, 768, {"", 181, 742, 1}},
      {1600, 1200, {"", 20, 1148, 2}},  // twice the size on a picture twice as tall
      {200, 100, {"", 43, 74, 1}},      // a preview: the same text, over more of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    PixelMemory memory(c.width, c.height);
    WindowPicture picture(*font_);
    picture.SetTarget(memory.Target());
    Screen screen;
    DrawTestScreen(screen);
    Overlay overlay = c.at;
    overlay.text = "FPS: ...";
    picture.SetOverlay(overlay.text);
    EXPECT_TRUE(picture.Update(screen, BlinkPhase::kOn));
    ExpectScaledPicture(memory, memory.Target(), screen, *font_, BlinkPhase::kOn, &overlay);
    EXPECT_EQ(picture.OverlayRect(), (PictureRect{overlay.x, overlay.y, 8 * kCellWidth * overlay.scale,
                                                  kCellHeight * overlay.scale}));
    std::vector<PictureRect> rects;
    picture.TakeChanges(rects);

    // The cells under it drawn anew.
    screen.SetColour(14, 4);
    for (const int row : {24, 25}) {
      screen.Locate(row, 1);
      screen.Put("GATTACAGATTACA");
    }
    EXPECT_TRUE(picture.Update(screen, BlinkPhase::kOn));
    ExpectScaledPicture(memory, memory.Target(), screen, *font_, BlinkPhase::kOn, &overlay);
    picture.TakeChanges(rects);

    // A longer text, then a shorter one: the cells it leaves are as the screen has
    // them, and every pixel that changed goes to the display, though no cell did.
    for (const char* text : {"FPS: 123.4", "FPS: 9.5"}) {
      SCOPED_TRACE(text);
      const std::vector<std::uint8_t> before = memory.data();
      overlay.text = text;
      picture.SetOverlay(overlay.text);
      EXPECT_FALSE(picture.Update(screen, BlinkPhase::kOn)) << "only the text changed";
      ExpectScaledPicture(memory, memory.Target(), screen, *font_, BlinkPhase::kOn, &overlay);
      picture.TakeChanges(rects);
      int changed = 0, uncovered = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          if (memory.Unchanged(before, x, y)) continue;
          ++changed;
          if (std::none_of(rects.begin(), rects.end(),
                           [&](const PictureRect& rect) { return Inside(rect, x, y); }))
            ++uncovered;
        }
      EXPECT_GT(changed, 0);
      EXPECT_EQ(uncovered, 0) << "changed pixels no rectangle covers";
    }

    // No text: the picture alone, as without one.
    picture.SetOverlay("");
    ExpectScaledPicture(memory, memory.Target(), screen, *font_, BlinkPhase::kOn);
    EXPECT_EQ(picture.OverlayRect(), PictureRect{});
  }
}

TEST(FpsMeter, CountsTheNewPicturesOfEachSecond) {
  constexpr std::int64_t kStart = 5'000, kSecond = FpsMeter::kPeriodNs;
  FpsMeter meter(kStart);
  EXPECT_EQ(meter.Text(), "FPS: ...");
  for (int i = 0; i < 60; ++i) meter.Frame();
  EXPECT_FALSE(meter.Update(kStart + kSecond - 1));
  EXPECT_EQ(meter.Text(), "FPS: ...");
  EXPECT_TRUE(meter.Update(kStart + kSecond));
  EXPECT_EQ(meter.Text(), "FPS: 60.0");
  EXPECT_EQ(meter.NextUpdateNs(), kStart + 2 * kSecond);
  // A late look takes the longer period: 45 frames in 1.5 s.
  for (int i = 0; i < 45; ++i) meter.Frame();
  EXPECT_TRUE(meter.Update(kStart + kSecond * 5 / 2));
  EXPECT_EQ(meter.Text(), "FPS: 30.0");
  for (int i = 0; i < 7; ++i) meter.Frame();
  EXPECT_TRUE(meter.Update(kStart + kSecond * 7 / 2));
  EXPECT_EQ(meter.Text(), "FPS: 7.0");
  // A still picture: nothing new went out.
  EXPECT_TRUE(meter.Update(kStart + kSecond * 9 / 2));
  EXPECT_EQ(meter.Text(), "FPS: 0.0");
  EXPECT_FALSE(meter.Update(kStart + kSecond * 11 / 2)) << "the same figure: nothing to draw";
  EXPECT_EQ(meter.Text(), "FPS: 0.0");
}

// ---------------------------------------------------------------- read back from SDL

// A console whose operations are public, for drawing a made-up screen.
class TestWindow : public WindowConsole {
 public:
  using WindowConsole::WindowConsole;
};

WindowOptions Sized(int width, int height) {
  WindowOptions options;
  options.width = width;
  options.height = height;
  return options;
}

class WindowReadBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    font_.emplace(BuiltInFont());
  }
  std::optional<VgaFont> font_;
};

// What picture pixel (x, y) must be, from the model and the font alone.
Rgb Expected(const Screen& screen, const VgaFont& font, int x, int y, BlinkPhase phase) {
  const Cell& cell = screen.At(y / kCellHeight + 1, x / kCellWidth + 1);
  const unsigned bits = font[cell.character][static_cast<std::size_t>(y % kCellHeight)];
  const int column = x % kCellWidth;
  // The ninth column repeats the eighth for the line-drawing characters only.
  const bool lit = column < 8
                       ? (bits & (0x80u >> column)) != 0
                       : cell.character >= 0xC0 && cell.character <= 0xDF && (bits & 1u) != 0;
  const bool hidden = cell.foreground >= 16 && phase == BlinkPhase::kOff;
  return kVgaPalette[lit && !hidden ? cell.foreground & 15 : cell.background];
}

// Checks a 720 by 540 read-back: each window row is the picture row under its centre
// (nearest-neighbour rows, 1.35 window rows per picture row).
void ExpectCells(const RgbPicture& shown, const Screen& screen, const VgaFont& font,
                 BlinkPhase phase) {
  ASSERT_EQ(shown.width, 720);
  ASSERT_EQ(shown.height, 540);
  int wrong = 0;
  for (int j = 0; j < shown.height && wrong < 5; ++j) {
    const double centre = (j + 0.5) * kPictureHeight / shown.height;
    const int y = static_cast<int>(centre);
    // Exactly on a row boundary either neighbour is nearest.
    const bool tie = centre - y < 0.01 && y > 0;
    for (int x = 0; x < shown.width && wrong < 5; ++x) {
      const Rgb got = shown.At(x, j);
      if (got == Expected(screen, font, x, y, phase)) continue;
      if (tie && got == Expected(screen, font, x, y - 1, phase)) continue;
      ++wrong;
      const Cell& cell = screen.At(y / kCellHeight + 1, x / kCellWidth + 1);
      ADD_FAILURE() << "window pixel (" << x << ", " << j << "), row " << y / kCellHeight + 1
                    << " column " << x / kCellWidth + 1 << ": character " << int(cell.character)
                    << " in " << int(cell.foreground) << " on " << int(cell.background)
                    << ", glyph row " << y % kCellHeight << ", pixel column " << x % kCellWidth
                    << " shows " << int(got.red) << "," << int(got.green) << "," << int(got.blue);
    }
  }
}

TEST_F(WindowReadBackTest, EachCellIsItsGlyphInItsColoursInBothBlinkPhases) {
  TestWindow window(Sized(720, 540));
  DrawTestScreen(window);
  for (const BlinkPhase phase : {BlinkPhase::kOn, BlinkPhase::kOff}) {
    SCOPED_TRACE(phase == BlinkPhase::kOn ? "blink on" : "blink off");
    ExpectCells(window.ReadBack(phase), window.screen(), *font_, phase);
  }
}

TEST_F(WindowReadBackTest, TheDoubleLineBoxJoinsUpAcrossCells) {
  TestWindow window(Sized(720, 540));
  window.ClearScreen();
  window.SetColour(11, 0);
  window.Locate(10, 10);
  window.Put("\xC9\xCD\xCD\xBB");
  const RgbPicture shown = window.ReadBack(BlinkPhase::kOn);
  // Along the top line, every pixel from the corner's line to the other corner's is lit.
  const int first = 9 * kCellWidth, last = 13 * kCellWidth - 1;
  int lit_row = -1;
  for (int j = 9 * 16 * 540 / 400; j < 10 * 16 * 540 / 400 && lit_row < 0; ++j) {
    if (shown.At(first + 4 * kCellWidth / 2, j) == kVgaPalette[11]) lit_row = j;
  }
  ASSERT_GE(lit_row, 0) << "no horizontal line in the box's top row";
  int gaps = 0;
  for (int x = first + kCellWidth; x < last - kCellWidth; ++x)
    gaps += shown.At(x, lit_row) == kVgaPalette[11] ? 0 : 1;
  EXPECT_EQ(gaps, 0) << "the double line breaks between cells";
}

TEST_F(WindowReadBackTest, WideWindowsAreLetterboxedAndSmallOnesScaledDown) {
  {
    TestWindow window(Sized(1000, 540));
    window.SetColour(15, 4);
    window.ClearScreen();  // the whole picture red
    const RgbPicture shown = window.ReadBack(BlinkPhase::kOn);
    ASSERT_EQ(shown.width, 1000);
    for (const int x : {0, 139, 860, 999})
      EXPECT_EQ(shown.At(x, 270), kVgaPalette[0]) << "bar at " << x;
    for (const int x : {140, 500, 859})
      EXPECT_EQ(shown.At(x, 270), kVgaPalette[4]) << "picture at " << x;
  }
  {
    TestWindow window(Sized(360, 270));
    window.SetColour(7, 2);
    window.ClearScreen();
    window.SetColour(7, 1);
    window.Locate(25, 80);
    window.Put(" ");  // the last cell, blue: it must still be in the window
    const RgbPicture shown = window.ReadBack(BlinkPhase::kOn);
    ASSERT_EQ(shown.width, 360);
    ASSERT_EQ(shown.height, 270);
    EXPECT_EQ(shown.At(0, 0), kVgaPalette[2]);
    EXPECT_EQ(shown.At(357, 267), kVgaPalette[1]);
    EXPECT_EQ(shown.At(340, 250), kVgaPalette[2]);
  }
}

// With -fps, a second into the run, the frame rate's figure stands in the picture's
// bottom-left corner in the built-in font's glyphs; every other pixel is as without.
TEST_F(WindowReadBackTest, WithFpsTheFigureStandsInTheBottomLeftCorner) {
  const auto draw = [](TestWindow& window) {
    window.SetColour(14, 1);
    window.ClearScreen();  // plain blue where the figure goes
    window.Locate(1, 1);
    window.Put("GATTACA");
  };
  RgbPicture without(0, 0);
  {  // one window at a time: the program never has two
    TestWindow plain(Sized(720, 540));
    draw(plain);
    without = plain.ReadBack(BlinkPhase::kOn);
  }
  WindowOptions options = Sized(720, 540);
  options.fps = true;
  TestWindow window(options);
  draw(window);
  // The first figure is taken a second after the window opened; the PC's SLEEP 1 may
  // end sooner, at the clock's next whole second.
  window.SleepSeconds(2);
  const RgbPicture shown = window.ReadBack(BlinkPhase::kOn);
  ASSERT_EQ(shown.width, 720);
  ASSERT_EQ(shown.height, 540);
  ASSERT_EQ(without.width, 720);

  // Read glyph by glyph, from 10 pixels in from the left and the bottom.
  constexpr int kLeft = 10, kTop = 540 - 10 - kCellHeight;
  const std::string kCandidates = " 0123456789.:FPS";
  std::string text;
  for (int slot = 0; slot < 12; ++slot) {
    Overlay overlay;
    overlay.x = kLeft;
    overlay.y = kTop;
    char found = '?';
    for (const char candidate : kCandidates) {
      overlay.text = std::string(static_cast<std::size_t>(slot), ' ') + candidate;
      bool all = true;
      for (int y = kTop; y < kTop + kCellHeight && all; ++y)
        for (int x = kLeft + slot * kCellWidth; x < kLeft + (slot + 1) * kCellWidth && all; ++x)
          all = shown.At(x, y) == (overlay.Lit(*font_, x, y) ? kVgaPalette[15] : without.At(x, y));
      if (all) {
        found = candidate;
        break;
      }
    }
    text += found;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  bool figure = text.size() >= 8 && text.compare(0, 5, "FPS: ") == 0 && text[text.size() - 2] == '.';
  for (std::size_t i = 5; figure && i < text.size(); ++i)
    figure = (text[i] >= '0' && text[i] <= '9') || i == text.size() - 2;
  EXPECT_TRUE(figure) << "the bottom-left corner reads '" << text << "'";

  // Everything else is the picture without the figure.
  int wrong = 0;
  for (int y = 0; y < 540; ++y)
    for (int x = 0; x < 720; ++x) {
      const bool under = y >= kTop && y < kTop + kCellHeight && x >= kLeft &&
                         x < kLeft + static_cast<int>(text.size()) * kCellWidth;
      if (!under && !(shown.At(x, y) == without.At(x, y)) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from the picture without -fps";
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace dnasaver
