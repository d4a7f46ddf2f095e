#include "console/web/web_picture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "console/vga/built_in_font.h"

namespace dnasaver {
namespace {

class WebPictureTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = new VgaFont(BuiltInFont()); }
  static void TearDownTestSuite() { delete font_; }

  // Pixels of the RGBA picture that differ from the renderer's picture of `screen`,
  // or are not opaque.
  static int Differences(const WebPicture& picture, const Screen& screen, BlinkPhase phase) {
    const RgbPicture expected = DrawScreen(screen, *font_, phase);
    int differ = 0;
    // The two buffers advance in step, four bytes against three, so pixel 2 is at p = 8 and q = 6.
    // A pixel counts once however many of its bytes are wrong.
    for (std::size_t p = 0, q = 0; q < expected.pixels.size(); p += 4, q += 3) {
      const std::uint8_t* rgba = picture.Rgba() + p;
      differ += rgba[0] != expected.pixels[q] || rgba[1] != expected.pixels[q + 1] ||
                rgba[2] != expected.pixels[q + 2] || rgba[3] != 255;
    }
    return differ;
  }

  static VgaFont* font_;
};
VgaFont* WebPictureTest::font_ = nullptr;

TEST_F(WebPictureTest, DrawsTheWholeScreenFirstThenOnlyTheCellsThatChange) {
  Screen screen;
  screen.SetColour(10, 1);
  screen.Locate(3, 5);
  screen.Put("DNA");
  WebPicture picture(*font_);
  const PixelRect first = picture.Update(screen, BlinkPhase::kOn);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  EXPECT_EQ(first.width, kPictureWidth);
  EXPECT_EQ(first.height, kPictureHeight);
  EXPECT_EQ(Differences(picture, screen, BlinkPhase::kOn), 0);

  EXPECT_TRUE(picture.Update(screen, BlinkPhase::kOn).empty()) << "nothing changed";

  // Two cells far apart: the rectangle spans both, and the picture is the renderer's.
  screen.Locate(2, 70);
  screen.Put("\xC9");
  screen.Locate(20, 10);
  screen.Put("G");
  const PixelRect changed = picture.Update(screen, BlinkPhase::kOn);
  // Left and bottom come from the G at row 20, column 10, top and right from the corner at row 2,
  // column 70: 61 by 19 cells, counted from zero in pixels.
  EXPECT_EQ(changed.x, 9 * kCellWidth);
  EXPECT_EQ(changed.y, 1 * kCellHeight);
  EXPECT_EQ(changed.width, (70 - 10 + 1) * kCellWidth);
  EXPECT_EQ(changed.height, (20 - 2 + 1) * kCellHeight);
  EXPECT_EQ(Differences(picture, screen, BlinkPhase::kOn), 0);
}

TEST_F(WebPictureTest, ANewBlinkPhaseRedrawsOnlyTheBlinkingCellsThatShow) {
  Screen screen;
  WebPicture picture(*font_);
  // Uses up the whole-picture first update, so that later rectangles show changes alone.
  picture.Update(screen, BlinkPhase::kOn);
  EXPECT_FALSE(picture.HasVisibleBlink());
  EXPECT_TRUE(picture.Update(screen, BlinkPhase::kOff).empty()) << "no blinking cell";

  screen.SetColour(16 + 4, 0);  // blinking red on black
  screen.Locate(12, 40);
  screen.Put("T");
  screen.SetColour(16, 0);  // blinking black on black: nothing to see
  screen.Locate(5, 5);
  screen.Put("A");
  // Draws both new cells while still in the off phase, leaving the phase as the only change in the
  // next update. The T counts as a visible blink even while hidden.
  picture.Update(screen, BlinkPhase::kOff);
  EXPECT_TRUE(picture.HasVisibleBlink());
  const PixelRect flipped = picture.Update(screen, BlinkPhase::kOn);
  EXPECT_EQ(flipped.x, 39 * kCellWidth);
  EXPECT_EQ(flipped.y, 11 * kCellHeight);
  EXPECT_EQ(flipped.width, kCellWidth);
  EXPECT_EQ(flipped.height, kCellHeight);
  EXPECT_EQ(Differences(picture, screen, BlinkPhase::kOn), 0);
  EXPECT_TRUE(picture.Update(screen, BlinkPhase::kOn).empty()) << "the same phase again";
}

// Every character in colours that change from frame to frame, blinking and not:
// more looks than the picture keeps drawn cells for, so that they keep pushing
// each other out. Each frame is still the renderer's.
TEST_F(WebPictureTest, EveryFrameOfManyLooksIsTheRenderersPicture) {
  Screen screen;
  WebPicture picture(*font_);
  for (int frame = 0; frame < 6; ++frame) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        screen.SetColour((row * 3 + column + frame * 5) % 32, (column + frame) % 8);
        screen.Locate(row, column);
        const char character = static_cast<char>((row * kColumns + column + frame * 37) % 256);
        screen.Put(std::string_view(&character, 1));
      }
    }
    const BlinkPhase phase = frame % 2 == 0 ? BlinkPhase::kOn : BlinkPhase::kOff;
    picture.Update(screen, phase);
    EXPECT_EQ(Differences(picture, screen, phase), 0) << "frame " << frame;
  }
}

}  // namespace
}  // namespace dnasaver
