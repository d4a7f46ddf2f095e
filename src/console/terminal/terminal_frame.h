// The bytes of each frame, made by the program itself: it keeps what the terminal
// shows, where its cursor is and which colours and attributes are in force, and
// sends only the cells that changed, with the terminfo entry's strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/terminal/terminal_palette.h"

namespace dnasaver::terminal {

// A cell as the terminal shows it. A space, or text in its own background colour,
// shows only its background: any two such blanks on the same background are the
// same to the eye, whatever their foreground or blink, and compare equal here.
inline constexpr std::uint8_t kBlankForeground = 0xFF;
Cell Shown(Cell cell);

struct Layout {
  bool fits = false;
  int top = 0;
  int left = 0;
  int rows = 0;  // 24 or 25: row 25 is never written by the show
};

// Where the picture goes on a terminal of `height` rows and `width` columns.
Layout LayoutFor(int height, int width);

// What the terminfo entry gives for drawing, read once. Empty strings for what the
// entry lacks.
struct DrawingStrings {
  std::string cursor_address;  // unexpanded: row, column
  std::string carriage_return;
  std::string cursor_down;
  std::string reset;  // every attribute off
  std::string bold;
  std::string blink;
  std::string invisible;
  std::string hide_cursor;
  std::string show_cursor;
  std::string clear;
  std::string scroll_region;   // unexpanded: top row, bottom row
  std::string scroll_forward;  // at the region's bottom row: its rows move up one
  std::string enable_line_drawing;
  std::string line_drawing_on;
  std::string line_drawing_off;
  std::array<std::string, 16> foreground;  // by PC colour
  std::array<std::string, 16> background;
  std::array<bool, 16> bold_for{};  // the bright half on eight colours
  bool invisible_black = false;     // no colours: black text is hidden
  bool colours = false;
  bool erases_in_colour = false;  // a clear takes the background in force (bce)
  bool last_column_scrolls = false;  // writing the bottom-right cell scrolls (am without xenl)
  bool wraps_late = false;  // after the last column the cursor waits there for a next character
  std::array<std::string, 256> glyph;     // the bytes for each code page 437 character
  std::array<bool, 256> line_drawing{};   // sent within the line-drawing set
};

// From the entry in force (LoadTerminfo): the colours for `depth`, the characters as
// UTF-8 when `utf8`, else ASCII with the entry's line drawing and ? for the rest.
DrawingStrings StringsFromTerminfo(ColourDepth depth, bool utf8);

class FrameBuilder {
 public:
  FrameBuilder() = default;
  explicit FrameBuilder(DrawingStrings strings);

  // The terminal's size: the next frame starts from a cleared terminal. Also after a
  // stop, when whatever ran meanwhile may have drawn over it.
  void Resize(int height, int width);
  const Layout& CurrentLayout() const { return layout_; }
  int Height() const { return height_; }
  int Width() const { return width_; }
  // Whether the next frame has something to send whatever the screen holds.
  bool Fresh() const { return fresh_; }

  // Appends what brings the terminal to show `screen`: nothing when it already does.
  void Draw(const Screen& screen, std::string& out);
  // Appends what gives the terminal back: attributes off, the cursor shown, and the
  // cursor where the prompt is to come, below the picture.
  void Finish(std::string& out);

 private:
  struct Pen {
    bool known = false;
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool invisible = false;
    bool line_drawing = false;
  };
  struct Cursor {
    bool known = false;
    int y = 0;
    int x = 0;  // Width() after writing the last column: the next character wraps
  };

  void Start(std::string& out);
  // Where the screen's rows moved up since the last frame, as a scrolling show's do,
  // has the terminal move the rows it shows the same way, so that only what is new
  // need be written.
  void ScrollIfShifted(const Screen& screen, std::string& out);
  void PaintMargin(std::string& out);
  void TooSmall(std::string& out);
  // Makes y, x where the next character written goes; every caller writes one next.
  void MoveTo(int y, int x, std::string& out);
  // Whether the next character written goes to y, x by running on from the end of the
  // row above: past the last column the wrap waits for the next character, which then
  // goes to the start of the next row, where a return and a line feed would end a
  // terminal emulator's run of text. The row below is always on the screen, so the
  // screen's last row, which would scroll, never runs on.
  bool RunsOnTo(int y, int x) const {
    return x == 0 && s_.wraps_late && cursor_.known && cursor_.x == width_ && y == cursor_.y + 1;
  }
  void Address(int y, int x, std::string& out) const;
  void Bridge(int row, int column, std::string& out);
  // Whether `cell` can be written with the pen as it is.
  bool PenFits(Cell cell) const;
  void UsePen(Cell cell, std::string& out);
  void Put(Cell cell, std::string& out);
  // Whether `cell` goes out with the pen as the last cell written left it.
  bool LooksLikeLast(Cell cell) const {
    return cell.foreground == last_.foreground && cell.background == last_.background &&
           s_.line_drawing[cell.character] == s_.line_drawing[last_.character];
  }
  void PutLikeLast(Cell cell, std::string& out) {
    const Glyph& glyph = glyphs_[cell.character];
    out.append(glyph.bytes, glyph.size);
    if (++cursor_.x >= width_ && !s_.wraps_late) cursor_.known = false;
  }
  void Text(std::string_view text, std::string& out);

  // The bytes of each character, kept in the table itself: a flat-out frame sends
  // two thousand of them.
  struct Glyph {
    char bytes[4] = {};
    std::uint8_t size = 0;
  };

  DrawingStrings s_;
  std::array<Glyph, 256> glyphs_{};
  std::size_t move_bytes_ = 0;  // what a typical cursor address costs
  bool ansi_address_ = false;   // the entry's addressing is ANSI's CSI row;column H
  // The last cell written, while the pen is as that cell left it: the next cell of
  // the same colours needs no look at the pen.
  Cell last_{0, 0xFE, 0xFE};
  int height_ = 0;
  int width_ = 0;
  Layout layout_;
  bool fresh_ = true;
  Pen pen_;
  Cursor cursor_;
  std::uint64_t scrolls_seen_ = 0;  // the screen's scrolls when the last frame went out
  // What the terminal shows of the picture, as Shown gives it; kUnknown where unsure.
  std::array<std::array<Cell, kColumns>, kRows> shown_{};
};

}  // namespace dnasaver::terminal
