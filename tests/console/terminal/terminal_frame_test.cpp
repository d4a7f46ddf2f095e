#include "console/terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/terminal/terminal_palette.h"
#include "console/terminal/terminal_terminfo.h"

namespace dnasaver::terminal {
namespace {

// A terminal of the ANSI kind, as small as the frames need: cursor addressing,
// clears, SGR in its 8, 16, 256 and 24-bit forms (with semicolons or colons), the
// line-drawing set through SO/SI or ESC ( 0, UTF-8 text, and the wrap that writing
// the last column leaves pending.
// An indexed colour as the emulator records it. Appended rather than made with
// "i" + std::to_string(n), which GCC 12 warns about when it inlines it (-Wrestrict).
std::string Indexed(int number) {
  std::string colour = "i";
  colour += std::to_string(number);
  return colour;
}

class Emulator {
 public:
  struct Cell {
    char32_t glyph = ' ';
    std::string foreground;  // "" for the default
    std::string background;
    bool bold = false;
    bool blink = false;
    bool invisible = false;
    bool line_drawing = false;
  };

  // `erases_in_colour`: clears and scrolls leave the background in force (bce), else
  // the terminal's own.
  Emulator(int height, int width, bool erases_in_colour = true)
      : height_(height), width_(width), erases_in_colour_(erases_in_colour), cells_(Index(height, 0)) {}

  const Cell& At(int y, int x) const { return cells_[Index(y, x)]; }
  // Scrolls the frames never ask for, and those asked for: between setting a
  // scrolling region and setting it back.
  int Scrolls() const { return scrolls_; }
  int RegionScrolls() const { return region_scrolls_; }

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = Escape(bytes, i + 1);
      } else if (byte == '\r') {
        x_ = 0, ++i;
      } else if (byte == '\n') {
        LineFeed(), ++i;
      } else if (byte == 0x0E || byte == 0x0F) {
        shifted_ = byte == 0x0E, ++i;
      } else {
        ASSERT_GE(byte, 0x20) << "control byte " << int{byte} << " sent";
        char32_t code = byte;
        int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        if (more > 0) code = byte & (0x3F >> more);
        ++i;
        for (; more > 0 && i < bytes.size(); --more, ++i) {
          code = code << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
        }
        Print(code);
      }
    }
  }

 private:
  std::size_t Index(int y, int x) const { return static_cast<std::size_t>(y * width_ + x); }
  Cell Erased() const { return Cell{U' ', "", erases_in_colour_ ? pen_.background : ""}; }

  // A line feed on the scrolling region's bottom row moves the region's rows up; a
  // new row comes in blank.
  void LineFeed() {
    if (y_ != bottom_) {
      if (y_ + 1 < height_) ++y_;
      return;
    }
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(Index(top_, 0)),
                 cells_.begin() + static_cast<std::ptrdiff_t>(Index(top_ + 1, 0)));
    cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(Index(bottom_, 0)),
                  static_cast<std::size_t>(width_), Erased());
    ++(asked_ ? region_scrolls_ : scrolls_);
  }

  void Print(char32_t code) {
    if (x_ == width_) {  // the pending wrap
      x_ = 0;
      LineFeed();
    }
    ASSERT_LT(y_, height_);
    Cell cell = pen_;
    const bool line_drawing = shifted_ ? g1_line_drawing_ : g0_line_drawing_;
    cell.line_drawing = line_drawing;
    cell.glyph = code;
    if (line_drawing) {
      switch (code) {
        case 'l': cell.glyph = U'\u250C'; break;
        case 'k': cell.glyph = U'\u2510'; break;
        case 'm': cell.glyph = U'\u2514'; break;
        case 'j': cell.glyph = U'\u2518'; break;
        case 'q': cell.glyph = U'\u2500'; break;
        case 'x': cell.glyph = U'\u2502'; break;
        default: break;
      }
    }
    cells_[Index(y_, x_)] = cell;
    ++x_;
  }

  std::size_t Escape(const std::string& bytes, std::size_t i) {
    if (i >= bytes.size()) return i;
    if (bytes[i] == '(' || bytes[i] == ')') {
      const bool line_drawing = i + 1 < bytes.size() && bytes[i + 1] == '0';
      (bytes[i] == '(' ? g0_line_drawing_ : g1_line_drawing_) = line_drawing;
      return i + 2;
    }
    EXPECT_EQ(bytes[i], '[') << "unknown escape";
    ++i;
    std::string parameters;
    while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';' ||
                                bytes[i] == ':' || bytes[i] == '?')) {
      parameters += bytes[i++];
    }
    if (i >= bytes.size()) return i;
    const char final = bytes[i++];
    std::vector<int> numbers;
    std::vector<char> separators;
    std::string number;
    for (const char c : parameters + ';') {
      if (c == ';' || c == ':') {
        numbers.push_back(number.empty() ? -1 : std::stoi(number));
        separators.push_back(c);
        number.clear();
      } else if (c != '?') {
        number += c;
      }
    }
    const auto at = [&](std::size_t k, int otherwise) {
      return k < numbers.size() && numbers[k] >= 0 ? numbers[k] : otherwise;
    };
    switch (final) {
      case 'H':
        y_ = at(0, 1) - 1;
        x_ = at(1, 1) - 1;
        EXPECT_TRUE(y_ >= 0 && y_ < height_ && x_ >= 0 && x_ < width_) << "cursor moved off the screen";
        break;
      case 'J':
        EXPECT_TRUE(y_ == 0 && x_ == 0) << "only whole-screen clears are made";
        for (Cell& cell : cells_) cell = Erased();
        break;
      case 'm': Sgr(numbers, separators); break;
      case 'r':
        top_ = at(0, 1) - 1;
        bottom_ = at(1, height_) - 1;
        EXPECT_TRUE(top_ >= 0 && top_ < bottom_ && bottom_ < height_) << "a bad scrolling region";
        y_ = x_ = 0;
        asked_ = !asked_;
        break;
      case 'h':
      case 'l': break;  // modes: the cursor shown or hidden
      default: ADD_FAILURE() << "unexpected final byte " << final;
    }
    return i;
  }

  void Sgr(const std::vector<int>& n, const std::vector<char>& separators) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      const int p = n[k] < 0 ? 0 : n[k];
      if (p == 0) {
        pen_ = Cell{};
      } else if (p == 1) {
        pen_.bold = true;
      } else if (p == 5) {
        pen_.blink = true;
      } else if (p == 8) {
        pen_.invisible = true;
      } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
        pen_.foreground = Indexed(p >= 90 ? p - 82 : p - 30);
      } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
        pen_.background = Indexed(p >= 100 ? p - 92 : p - 40);
      } else if (p == 38 || p == 48) {
        std::string& colour = p == 38 ? pen_.foreground : pen_.background;
        if (n[k + 1] == 5) {
          colour = Indexed(n[k + 2]);
          k += 2;
        } else {
          // 38;2;R;G;B, or 38:2::R:G:B with an empty colour-space field.
          const std::size_t first = separators[k] == ':' && n[k + 2] < 0 ? k + 3 : k + 2;
          colour = "rgb" + std::to_string(n[first]) + "," + std::to_string(n[first + 1]) + "," +
                   std::to_string(n[first + 2]);
          k = first + 2;
        }
      } else {
        ADD_FAILURE() << "unexpected SGR " << p;
      }
    }
  }

  int height_;
  int width_;
  bool erases_in_colour_;
  std::vector<Cell> cells_;
  int y_ = 0;
  int x_ = 0;
  Cell pen_;
  bool shifted_ = false;
  bool g0_line_drawing_ = false;
  bool g1_line_drawing_ = false;
  int scrolls_ = 0;
  int region_scrolls_ = 0;
  bool asked_ = false;  // a region was set, and not yet set back
  int top_ = 0;  // the scrolling region's rows
  int bottom_ = height_ - 1;
};

// The colour the emulator records for a PC colour on a terminal of that depth.
std::string Expected(ColourDepth depth, int pc) {
  const TerminalColour colour = TerminalColourFor(depth, pc);
  if (depth == ColourDepth::kDirect || depth == ColourDepth::kTrueColour) {
    return "rgb" + std::to_string(colour.number >> 16) + "," + std::to_string(colour.number >> 8 & 255) +
           "," + std::to_string(colour.number & 255);
  }
  return depth == ColourDepth::kNone ? "" : Indexed(colour.number);
}

// The glyph a terminal shows for a code page 437 character outside UTF-8.
char32_t NarrowGlyph(std::uint8_t c) {
  switch (c) {
    case 0xC9: return U'\u250C';
    case 0xBB: return U'\u2510';
    case 0xC8: return U'\u2514';
    case 0xBC: return U'\u2518';
    case 0xCD: return U'\u2500';
    case 0xBA: return U'\u2502';
    default: return c < 0x80 ? c : U'?';
  }
}

struct Terminal {
  const char* term;
  bool true_colour;
};

class Frames : public ::testing::TestWithParam<std::tuple<Terminal, bool>> {
 protected:
  void SetUp() override {
    const Terminal t = std::get<0>(GetParam());
    utf8_ = std::get<1>(GetParam());
    ASSERT_EQ(LoadTerminfo(t.term, -1), 1) << "no terminfo entry for " << t.term;
    depth_ = ColourDepthFor(Number("colors") >= 8, Number("colors"), Flag("RGB") || Number("RGB") > 0 || !Raw("RGB").empty(),
                            t.true_colour);
    strings_ = StringsFromTerminfo(depth_, utf8_);
  }
  void TearDown() override { UnloadTerminfo(); }

  // Every cell of the picture as the emulator shows it looks as the model's cell does.
  // A space, or text in its own background colour, shows its background and nothing
  // else: no glyph and no blink, whatever its foreground. Any other cell shows its
  // glyph in its colours, blinking when its colour says so.
  void ExpectShows(const Emulator& terminal, const Screen& screen, const Layout& layout, int frame) {
    int wrong = 0;
    for (int row = 0; row < layout.rows && wrong < 5; ++row) {
      for (int column = 0; column < kColumns && wrong < 5; ++column) {
        const dnasaver::Cell model = screen.At(row + 1, column + 1);
        const Emulator::Cell& got = terminal.At(layout.top + row, layout.left + column);
        const int fg = model.foreground & 15;
        const bool blank = model.character == ' ' || fg == model.background;
        bool right = got.background == Expected(depth_, model.background);
        if (blank) {
          right = right && got.glyph == U' ' && !got.blink;
        } else {
          const char32_t glyph = utf8_ ? Cp437ToUnicode(model.character) : NarrowGlyph(model.character);
          right = right && got.glyph == glyph && got.foreground == Expected(depth_, fg) &&
                  got.blink == (model.foreground >= 16) &&
                  got.bold == strings_.bold_for[static_cast<std::size_t>(fg)] &&
                  got.invisible == (strings_.invisible_black && fg == 0);
        }
        if (!right) {
          ++wrong;
          ADD_FAILURE() << "frame " << frame << ", row " << row + 1 << ", column " << column + 1
                        << ": model character " << int{model.character} << " colour " << int{model.foreground}
                        << " on " << int{model.background} << (blank ? " (a blank)" : "")
                        << "; terminal shows U+" << std::hex << static_cast<std::uint32_t>(got.glyph) << std::dec
                        << " in '" << got.foreground << "' on '" << got.background << "'"
                        << (got.blink ? " blinking" : "") << (got.bold ? " bold" : "");
        }
      }
    }
  }

  bool utf8_ = true;
  ColourDepth depth_ = ColourDepth::kNone;
  DrawingStrings strings_;
};

// The model changes as the shows change it, at random: text of every colour, blinking
// or not, spaces in any colour, the box characters, whole-screen clears in a colour,
// scrolling. After every frame the terminal shows exactly what the model holds.
TEST_P(Frames, EveryFrameShowsTheModelExactly) {
  for (const auto& [height, width] : {std::pair{25, 80}, std::pair{24, 80}, std::pair{30, 80}, std::pair{31, 97}}) {
    Screen screen;
    FrameBuilder builder(strings_);
    builder.Resize(height, width);
    Emulator terminal(height, width);
    std::mt19937 random(height * 1000 + width);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::uint8_t characters[] = {'A', 'C', 'G', 'T', ' ', 'x', 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xE1, 0xDB};
    for (int frame = 0; frame < 40; ++frame) {
      if (pick(10) == 0) {
        screen.SetColour(pick(32), pick(16));
        screen.ClearScreen();
      }
      for (int edit = pick(300); edit > 0; --edit) {
        screen.SetColour(pick(32), pick(16));
        screen.Locate(1 + pick(kRows), 1 + pick(kColumns));
        const char c = static_cast<char>(characters[pick(sizeof characters)]);
        screen.Put(std::string(1 + static_cast<std::size_t>(pick(6)), c));
      }
      if (pick(8) == 0) {
        screen.Locate(24, 1);
        screen.PutLine("ACGT");
      }
      std::string out;
      builder.Draw(screen, out);
      terminal.Feed(out);
      ExpectShows(terminal, screen, builder.CurrentLayout(), frame);
      ASSERT_EQ(terminal.Scrolls(), 0) << "frame " << frame << " scrolled the terminal";
      if (HasFailure()) return;
    }
    // Given back, the picture stays; below it the prompt comes on row 25, or on a new
    // line that scrolls the picture up when the terminal has only 24 rows.
    std::string out;
    builder.Finish(out);
    terminal.Feed(out);
    if (height >= kRows) ExpectShows(terminal, screen, builder.CurrentLayout(), 40);
    EXPECT_EQ(terminal.Scrolls(), height >= kRows ? 0 : 1);
  }
}

// A show that scrolls, as the letter stream does: the terminal's rows are moved up
// rather than written again, and the picture stays exact, margins and row 25 too.
// Where a scroll would bring in rows on the terminal's own background beside a
// margin, the rows are written instead.
TEST_P(Frames, ScrollingShowsMoveTheTerminalsRowsUp) {
  for (const auto& [height, width] : {std::pair{25, 80}, std::pair{24, 80}, std::pair{30, 100}}) {
    const auto run = [&](DrawingStrings strings, Emulator& terminal, Screen& screen) {
      FrameBuilder builder(std::move(strings));
      builder.Resize(height, width);
      std::mt19937 random(height * 1000 + width);
      std::size_t bytes = 0;
      screen.Locate(25, 1);
      screen.SetColour(14, 1);
      screen.Put("row 25 stays");
      for (int frame = 0; frame < 40; ++frame) {
        screen.Locate(24, 1);
        for (int line = 0, lines = 1 + static_cast<int>(random() % 5); line < lines; ++line) {
          std::string text;
          for (int c = 0, n = 10 + static_cast<int>(random() % 71); c < n; ++c) text += "ACGT"[random() % 4];
          screen.SetColour(static_cast<int>(random() % 32), static_cast<int>(random() % 8));
          screen.PutLine(text);
        }
        std::string out;
        builder.Draw(screen, out);
        if (frame > 0) bytes += out.size();
        terminal.Feed(out);
        ExpectShows(terminal, screen, builder.CurrentLayout(), frame);
        const Layout& layout = builder.CurrentLayout();
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const bool picture = y >= layout.top && y < layout.top + layout.rows && x >= layout.left &&
                                 x < layout.left + kColumns;
            if (!picture && terminal.At(y, x).background != Expected(depth_, 0)) {
              ADD_FAILURE() << "frame " << frame << ": the margin at " << y << ", " << x << " is on '"
                            << terminal.At(y, x).background << "'";
              return bytes;
            }
          }
        }
        EXPECT_EQ(terminal.Scrolls(), 0) << "frame " << frame << " scrolled the whole terminal";
        if (HasFailure()) return bytes;
      }
      return bytes;
    };
    Screen scrolled, written;
    Emulator terminal(height, width, strings_.erases_in_colour), plain(height, width, strings_.erases_in_colour);
    DrawingStrings without = strings_;
    without.scroll_region.clear();
    const std::size_t bytes = run(strings_, terminal, scrolled);
    const std::size_t plain_bytes = run(without, plain, written);
    if (HasFailure()) return;
    const bool may_scroll = !strings_.scroll_region.empty() &&
                            (!strings_.colours || strings_.erases_in_colour || width == kColumns);
    SCOPED_TRACE(std::to_string(height) + "x" + std::to_string(width));
    EXPECT_EQ(terminal.RegionScrolls() > 0, may_scroll);
    if (may_scroll) {
      EXPECT_LT(bytes * 2, plain_bytes) << "scrolled " << bytes << ", written " << plain_bytes;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Frames,
    ::testing::Combine(::testing::Values(Terminal{"tmux-256color", false}, Terminal{"xterm-256color", false},
                                         Terminal{"tmux-direct", false}, Terminal{"xterm-direct", false},
                                         Terminal{"screen", false}, Terminal{"xterm-16color", false},
                                         Terminal{"xterm-256color", true}, Terminal{"vt100", false}),
                       ::testing::Bool()),
    [](const auto& info) {
      std::string name = std::string(std::get<0>(info.param).term) +
                         (std::get<0>(info.param).true_colour ? "_truecolour" : "") +
                         (std::get<1>(info.param) ? "_utf8" : "_narrow");
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      return name;
    });

class Blanks : public Frames {};

// Blanks differ only in what they do not show: the second frame sends nothing. A
// blank written after blinking text carries no blink.
TEST_P(Blanks, DifferOnlyByTheirBackground) {
  Screen screen;
  FrameBuilder builder(strings_);
  builder.Resize(25, 80);
  Emulator terminal(25, 80);
  screen.SetColour(7, 1);
  screen.ClearScreen();
  screen.Locate(5, 1);
  screen.SetColour(20, 1);  // blinking red on blue, then blanks
  screen.Put("NAME");
  screen.SetColour(17, 1);
  screen.Put("    ");  // blinking spaces
  screen.SetColour(3, 3);
  screen.Put("text");  // cyan on cyan
  std::string first;
  builder.Draw(screen, first);
  terminal.Feed(first);
  ExpectShows(terminal, screen, builder.CurrentLayout(), 0);
  for (int column = 5; column <= 8; ++column) {
    EXPECT_FALSE(terminal.At(4, column - 1).blink) << "column " << column;
  }

  // The same picture with other foregrounds and blink on every blank.
  screen.SetColour(30, 1);
  screen.ClearScreen();
  screen.Locate(5, 1);
  screen.SetColour(20, 1);
  screen.Put("NAME");
  screen.SetColour(14, 1);
  screen.Put("    ");
  screen.SetColour(19, 3);
  screen.Put("TEXT");
  std::string second;
  builder.Draw(screen, second);
  EXPECT_EQ(second, "") << "blanks that look the same were sent again";
}

INSTANTIATE_TEST_SUITE_P(Terminals, Blanks,
                         ::testing::Values(std::tuple{Terminal{"tmux-256color", false}, true},
                                           std::tuple{Terminal{"screen", false}, false}),
                         [](const auto& info) { return std::get<1>(info.param) ? "tmux" : "screen_narrow"; });

class Sizes : public Frames {};

// A frame that changes the whole picture costs the same on a large terminal as on
// an 80x25 one: the margin goes out with the first frame only.
TEST_P(Sizes, OnlyThePictureCosts) {
  std::size_t bytes[2] = {};
  std::size_t first_frame[2] = {};
  int index = 0;
  for (const auto& [height, width] : {std::pair{25, 80}, std::pair{120, 400}}) {
    Screen screen;
    FrameBuilder builder(strings_);
    builder.Resize(height, width);
    std::string out;
    builder.Draw(screen, out);
    first_frame[index] = out.size();
    std::mt19937 random(7);
    for (int frame = 0; frame < 10; ++frame) {
      screen.Locate(1, 1);
      for (int cell = 0; cell < 24 * kColumns; ++cell) screen.Put(std::string(1, "ACGT"[random() % 4]));
      out.clear();
      builder.Draw(screen, out);
      bytes[index] += out.size();
    }
    ++index;
  }
  // The rows start with a cursor address where on an 80-column terminal they run on:
  // an address a row more (at most ten bytes, "ESC [ 120 ; 161 H"), no more than that.
  EXPECT_LE(bytes[1], bytes[0] + 10 * 24 * 10) << "80x25: " << bytes[0] << " bytes, 400x120: " << bytes[1];
  // Without back-colour erase the margin is painted, once.
  EXPECT_EQ(first_frame[1] > first_frame[0] + 40'000, !strings_.erases_in_colour)
      << first_frame[0] << " and " << first_frame[1] << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Terminals, Sizes,
                         ::testing::Values(std::tuple{Terminal{"tmux-256color", false}, true},
                                           std::tuple{Terminal{"xterm-256color", false}, true}),
                         [](const auto& info) { return std::string(std::get<0>(info.param).term) == "tmux-256color" ? "tmux" : "xterm"; });

// A terminal that scrolls when its bottom-right cell is written (am without xenl)
// never has that cell written; every other one is.
TEST(FrameBuilder, LeavesTheScrollingCornerAlone) {
  ASSERT_EQ(LoadTerminfo("tmux-256color", -1), 1);
  DrawingStrings strings = StringsFromTerminfo(ColourDepth::k256, true);
  UnloadTerminfo();
  strings.last_column_scrolls = true;
  strings.wraps_late = false;
  FrameBuilder builder(strings);
  builder.Resize(25, 80);
  Screen screen;
  screen.Locate(25, 79);
  screen.Put("XY");
  std::string out;
  builder.Draw(screen, out);
  Emulator terminal(25, 80);
  terminal.Feed(out);
  EXPECT_EQ(terminal.At(24, 78).glyph, U'X');
  EXPECT_EQ(terminal.At(24, 79).glyph, U' ');
}

// Where the picture fills the terminal's width and the wrap waits for the next
// character (am with xenl), a full row runs on into the next without a return and a
// line feed, which would end a terminal emulator's run of text; never from the
// screen's last row, which would scroll. Elsewhere each row starts afresh.
TEST(FrameBuilder, FullRowsRunOnIntoTheNext) {
  struct Case {
    const char* what;
    int height;
    int width;
    bool wraps_late;
    bool runs_on;
  };
  const Case cases[] = {
      {"80x25", 25, 80, true, true},
      {"80x24: the picture ends on the screen's last row", 24, 80, true, true},
      {"80x40: margin rows above and below", 40, 80, true, true},
      {"81 columns: a margin column on the right", 25, 81, true, false},
      {"am without xenl", 25, 80, false, false},
  };
  ASSERT_EQ(LoadTerminfo("xterm-256color", -1), 1);
  const DrawingStrings xterm = StringsFromTerminfo(ColourDepth::k256, true);
  UnloadTerminfo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingStrings strings = xterm;
    strings.wraps_late = c.wraps_late;
    strings.last_column_scrolls = !c.wraps_late;
    FrameBuilder builder(strings);
    builder.Resize(c.height, c.width);
    Emulator terminal(c.height, c.width);
    const Layout layout = builder.CurrentLayout();
    Screen screen;
    std::mt19937 random(3);
    std::string out;
    builder.Draw(screen, out);
    terminal.Feed(out);
    for (int frame = 0; frame < 4; ++frame) {
      // The first frame in runs of colours, the others in one. In the last two the first
      // two and the last two cells of each row stay as they were: the unchanged cells
      // between the rows are written again instead of moving over them.
      const int edge = frame < 2 ? 0 : 2;
      screen.SetColour(14, 0);
      for (int row = 1; row <= kRows; ++row) {
        screen.Locate(row, 1 + edge);
        for (int column = 1 + edge; column <= kColumns - edge; ++column) {
          if (frame == 0 && random() % 7 == 0) {
            screen.SetColour(static_cast<int>(9 + random() % 7), static_cast<int>(random() % 8));
          }
          screen.Put(std::string(1, "ACGT"[frame % 2 * 2 + random() % 2]));  // unlike the last frame's
        }
      }
      out.clear();
      builder.Draw(screen, out);
      terminal.Feed(out);
      int wrong = 0;
      for (int row = 1; row <= layout.rows && wrong < 3; ++row) {
        for (int column = 1; column <= kColumns && wrong < 3; ++column) {
          const bool corner = layout.top + row == c.height && column == c.width;
          if (corner && strings.last_column_scrolls) continue;  // never written there
          const dnasaver::Cell want = screen.At(row, column);
          const Emulator::Cell& got = terminal.At(layout.top + row - 1, layout.left + column - 1);
          if (got.glyph != want.character || got.foreground != Expected(ColourDepth::k256, want.foreground & 15) ||
              got.background != Expected(ColourDepth::k256, want.background)) {
            ++wrong;
            ADD_FAILURE() << "frame " << frame << ", row " << row << ", column " << column << ": '"
                          << static_cast<char>(want.character) << "' shown as U+" << std::hex
                          << static_cast<std::uint32_t>(got.glyph);
          }
        }
      }
      EXPECT_EQ(terminal.Scrolls(), 0) << "frame " << frame;
      // A row that does not run on starts with a return (and a line feed) or an address.
      const auto starts = std::count(out.begin(), out.end(), '\r') +
                          static_cast<long>(std::count(out.begin(), out.end(), 'H'));
      if (c.runs_on) {
        EXPECT_LE(starts, 1) << "frame " << frame << ": only the first row is moved to";
      } else {
        EXPECT_GE(starts, layout.rows - 1) << "frame " << frame;
      }
      if (HasFailure()) return;
    }
  }
}

TEST(FrameBuilder, TooSmallATerminalGetsTheSizeItNeeds) {
  ASSERT_EQ(LoadTerminfo("tmux-256color", -1), 1);
  FrameBuilder builder(StringsFromTerminfo(ColourDepth::k256, true));
  UnloadTerminfo();
  builder.Resize(20, 60);
  Screen screen;
  std::string out;
  builder.Draw(screen, out);
  Emulator terminal(20, 60);
  terminal.Feed(out);
  const auto row = [&](int y) {
    std::string text;
    for (int x = 0; x < 60; ++x) text += static_cast<char>(terminal.At(y, x).glyph);
    return text;
  };
  EXPECT_NE(row(9).find("dnasaver needs a terminal of 80x24,"), std::string::npos) << row(9);
  EXPECT_NE(row(10).find("this one is 60x20"), std::string::npos) << row(10);
  out.clear();
  screen.Put("ACGT");
  builder.Draw(screen, out);
  EXPECT_EQ(out, "") << "a picture that does not fit is not drawn";
}

}  // namespace
}  // namespace dnasaver::terminal
