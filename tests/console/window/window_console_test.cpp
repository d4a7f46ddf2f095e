// The window's picture, read back from SDL's offscreen video driver and checked cell
// by cell against the screen model and the font's bitmaps; where the picture goes in
// windows of other sizes; when blinking needs a new frame.
#include "console/window/window_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/vga/built_in_font.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_palette.h"
#include "console/window/window_picture.h"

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

class WindowPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_.emplace(BuiltInFont()); }
  static std::optional<VgaFont> font_;
};
std::optional<VgaFont> WindowPictureTest::font_;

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
    WindowPicture picture(*font_);
    EXPECT_TRUE(picture.Update(screen, BlinkPhase::kOn));
    EXPECT_EQ(picture.HasVisibleBlink(), c.visible) << c.foreground << " on " << c.background;
    EXPECT_EQ(picture.Update(screen, BlinkPhase::kOff), c.visible)
        << c.foreground << " on " << c.background;
    EXPECT_FALSE(picture.Update(screen, BlinkPhase::kOff)) << "nothing changed";
  }
}

TEST_F(WindowPictureTest, TouchesOnlyTheRowsThatChanged) {
  Screen screen;
  WindowPicture picture(*font_);
  picture.Update(screen, BlinkPhase::kOn);
  screen.Locate(3, 5);
  screen.Put("X");
  screen.Locate(7, 5);
  screen.Put("Y");
  ASSERT_TRUE(picture.Update(screen, BlinkPhase::kOn));
  EXPECT_EQ(picture.DirtyTop(), 2 * kCellHeight);
  EXPECT_EQ(picture.DirtyBottom(), 7 * kCellHeight - 1);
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

// Every character from 32 to 255 in changing colours, and a few blinking cells.
void DrawTestScreen(Console& console) {
  console.ClearScreen();
  int character = 32;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; column += 8) {
      const int foreground = (row + column) % 16 + ((row * column) % 7 == 0 ? 16 : 0);
      const int background = (row * 3 + column) % 16;
      console.SetColour(foreground,
                        (foreground & 15) == background ? (background + 1) % 16 : background);
      console.Locate(row, column);
      std::string text;
      for (int i = 0; i < 8; ++i) {
        text += static_cast<char>(character);
        character = character == 255 ? 32 : character + 1;
      }
      console.Put(text);
    }
  }
}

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

}  // namespace
}  // namespace dnasaver
