#include "console/terminal/terminal_frame.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/terminal/terminal_terminfo.h"

namespace dnasaver::terminal {

namespace {

// A cell no drawn cell equals: the terminal's content there is not known.
constexpr Cell kUnknown{0, 0xFE, 0xFE};
// A blank on the PC's black, which is what a clear leaves on the picture.
constexpr Cell kBlackBlank{' ', kBlankForeground, 0};

// The most cells written again to save a move (Bridge).
constexpr int kLongestBridge = 8;

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The box characters the show draws, with the VT100 line-drawing letter for each
// and the ASCII stand-in for a terminal without the set.
struct LineDrawing {
  unsigned char cp437;
  char vt100;
  char ascii;
};
constexpr LineDrawing kLineDrawing[] = {
    {0xC9, 'l', '+'}, {0xBB, 'k', '+'}, {0xC8, 'm', '+'},
    {0xBC, 'j', '+'}, {0xCD, 'q', '-'}, {0xBA, 'x', '|'},
};

}  // namespace

Cell Shown(Cell cell) {
  if (cell.character == ' ' || (cell.foreground & 15) == cell.background) {
    return Cell{' ', kBlankForeground, cell.background};
  }
  return cell;
}

Layout LayoutFor(int height, int width) {
  Layout layout;
  if (width < kColumns || height < kScrollRows) return layout;
  layout.fits = true;
  layout.rows = height >= kRows ? kRows : kScrollRows;
  layout.top = (height - layout.rows) / 2;
  layout.left = (width - kColumns) / 2;
  return layout;
}

DrawingStrings StringsFromTerminfo(ColourDepth depth, bool utf8) {
  DrawingStrings s;
  s.cursor_address = Raw("cup");
  s.carriage_return = String("cr");
  s.cursor_down = String("cud1");
  s.reset = String("sgr0");
  s.bold = String("bold");
  s.blink = String("blink");
  s.invisible = String("invis");
  s.hide_cursor = String("civis");
  s.show_cursor = String("cnorm");
  s.clear = String("clear");
  s.scroll_region = Raw("csr");
  s.scroll_forward = String("ind");
  s.colours = depth != ColourDepth::kNone;
  for (int pc = 0; pc < 16; ++pc) {
    const auto i = static_cast<std::size_t>(pc);
    s.foreground[i] = ColourSequence(depth, pc, false);
    s.background[i] = ColourSequence(depth, pc, true);
    s.bold_for[i] = TerminalColourFor(depth, pc).bold && !s.bold.empty();
  }
  s.invisible_black = depth == ColourDepth::kNone && !s.invisible.empty();
  s.erases_in_colour = Flag("bce");
  s.last_column_scrolls = Flag("am") && !Flag("xenl");
  s.wraps_late = Flag("am") && Flag("xenl");

  for (int c = 0; c < 256; ++c) {
    std::string& glyph = s.glyph[static_cast<std::size_t>(c)];
    // Control bytes never reach the terminal; nor, outside UTF-8, the upper half.
    const bool shown = c >= 0x20 && c != 0x7F && (utf8 || c < 0x80);
    AppendUtf8(shown ? Cp437ToUnicode(static_cast<std::uint8_t>(c)) : U'?', glyph);
  }
  if (!utf8) {
    const std::string pairs = Raw("acsc");
    const std::string on = String("smacs");
    for (const LineDrawing& d : kLineDrawing) {
      std::string& glyph = s.glyph[d.cp437];
      glyph.assign(1, d.ascii);
      for (std::size_t i = 0; !on.empty() && i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == d.vt100) {
          glyph.assign(1, pairs[i + 1]);
          s.line_drawing[d.cp437] = true;
          break;
        }
      }
    }
    s.enable_line_drawing = String("enacs");
    s.line_drawing_on = on;
    s.line_drawing_off = String("rmacs");
  }
  return s;
}

FrameBuilder::FrameBuilder(DrawingStrings strings)
    : s_(std::move(strings)),
      move_bytes_(Expand(s_.cursor_address, 12, 34).size()),
      ansi_address_(s_.cursor_address == "\x1b[%i%p1%d;%p2%dH") {
  for (std::size_t c = 0; c < glyphs_.size(); ++c) {
    const std::string& bytes = s_.glyph[c];
    Glyph& glyph = glyphs_[c];
    // UTF-8 takes at most four bytes a character; anything longer is no character.
    if (bytes.size() <= sizeof glyph.bytes) {
      glyph.size = static_cast<std::uint8_t>(bytes.copy(glyph.bytes, bytes.size()));
    } else {
      glyph.bytes[0] = '?';
      glyph.size = 1;
    }
  }
}

// The entry's cursor address for y, x. Nearly every entry has ANSI's, which is made
// here directly: a frame of a flat-out show has dozens of them.
void FrameBuilder::Address(int y, int x, std::string& out) const {
  if (!ansi_address_) {
    out += Expand(s_.cursor_address, y, x);
    return;
  }
  char text[24];
  char* end = text + sizeof text;
  char* p = end;
  *--p = 'H';
  for (int n = x + 1; n > 0 || p[0] == 'H'; n /= 10) *--p = static_cast<char>('0' + n % 10);
  *--p = ';';
  for (int n = y + 1; n > 0 || p[0] == ';'; n /= 10) *--p = static_cast<char>('0' + n % 10);
  *--p = '[';
  *--p = '\x1b';
  out.append(p, static_cast<std::size_t>(end - p));
}

void FrameBuilder::Resize(int height, int width) {
  height_ = height;
  width_ = width;
  layout_ = LayoutFor(height, width);
  fresh_ = true;
}

void FrameBuilder::Text(std::string_view text, std::string& out) {
  out += text;
  cursor_.x += static_cast<int>(text.size());
  if (cursor_.x > width_ || (cursor_.x == width_ && !s_.wraps_late)) cursor_.known = false;
}

void FrameBuilder::MoveTo(int y, int x, std::string& out) {
  if (cursor_.known && cursor_.y == y && cursor_.x == x) return;
  if (RunsOnTo(y, x)) {
    cursor_ = {true, y, x};
    return;
  }
  if (cursor_.known && x == 0 && y == cursor_.y + 1 && y < height_ && !s_.carriage_return.empty() &&
      !s_.cursor_down.empty()) {
    // The start of the next row: two bytes where addressing takes six or more. The
    // return also ends a wrap that writing the last column left pending.
    out += s_.carriage_return;
    out += s_.cursor_down;
  } else {
    Address(y, x, out);
  }
  cursor_ = {true, y, x};
}

bool FrameBuilder::PenFits(Cell cell) const {
  if (!pen_.known || pen_.background != cell.background) return false;
  if (cell.foreground == kBlankForeground) return !pen_.blink && !pen_.line_drawing;
  const int foreground = cell.foreground & 15;
  const auto i = static_cast<std::size_t>(foreground);
  const bool blink = cell.foreground >= 16 && !s_.blink.empty();
  return pen_.foreground == foreground && pen_.blink == blink && pen_.bold == s_.bold_for[i] &&
         pen_.invisible == (s_.invisible_black && foreground == 0) &&
         pen_.line_drawing == s_.line_drawing[cell.character];
}

void FrameBuilder::UsePen(Cell cell, std::string& out) {
  last_ = kUnknown;
  const bool blank = cell.foreground == kBlankForeground;
  const int foreground = cell.foreground & 15;
  const auto i = static_cast<std::size_t>(foreground);
  const bool blink = !blank && cell.foreground >= 16 && !s_.blink.empty();
  const bool bold = !blank && s_.bold_for[i];
  const bool invisible = !blank && s_.invisible_black && foreground == 0;
  // Attributes go off only all together, and take the colours with them. A blank
  // shows neither bold nor invisible text, so it keeps whichever is on; never blink.
  if (!pen_.known || (pen_.blink && !blink) ||
      (!blank && ((pen_.bold && !bold) || (pen_.invisible && !invisible)))) {
    if (pen_.line_drawing) out += s_.line_drawing_off;
    out += s_.reset;
    pen_ = Pen{};
    pen_.known = true;
  }
  if (blink && !pen_.blink) out += s_.blink;
  if (bold && !pen_.bold) out += s_.bold;
  if (invisible && !pen_.invisible) out += s_.invisible;
  pen_.blink = pen_.blink || blink;
  pen_.bold = pen_.bold || bold;
  pen_.invisible = pen_.invisible || invisible;
  if (!blank && pen_.foreground != foreground) {
    out += s_.foreground[i];
    pen_.foreground = foreground;
  }
  if (pen_.background != cell.background) {
    out += s_.background[cell.background & 15];
    pen_.background = cell.background;
  }
}

void FrameBuilder::Put(Cell cell, std::string& out) {
  if (LooksLikeLast(cell)) {
    PutLikeLast(cell, out);
    return;
  }
  const Glyph& glyph = glyphs_[cell.character];
  if (!PenFits(cell)) UsePen(cell, out);
  // A blank goes out of the line-drawing set too: terminals keep the set with the cell.
  const bool line_drawing =
      cell.foreground != kBlankForeground && s_.line_drawing[cell.character];
  if (line_drawing != pen_.line_drawing) {
    out += line_drawing ? s_.line_drawing_on : s_.line_drawing_off;
    pen_.line_drawing = line_drawing;
  }
  last_ = cell;
  out.append(glyph.bytes, glyph.size);
  // Past the last column the cursor is known only where the wrap waits for the next
  // character: a return then takes it to the start of the row.
  if (++cursor_.x >= width_ && !s_.wraps_late) cursor_.known = false;
}

void FrameBuilder::Start(std::string& out) {
  fresh_ = false;
  cursor_ = {};
  pen_ = {};
  last_ = kUnknown;
  out += s_.hide_cursor;
  out += s_.enable_line_drawing;
  // The whole terminal on the PC's black, as light grey text.
  UsePen(Cell{'x', 7, 0}, out);
  out += s_.clear;
  cursor_ = {true, 0, 0};
  const bool margin_painted = !s_.colours || s_.erases_in_colour;
  for (auto& row : shown_) row.fill(margin_painted ? kBlackBlank : kUnknown);
  if (!margin_painted) PaintMargin(out);
  if (!layout_.fits) TooSmall(out);
}

// A terminal whose clear leaves its own background gets the margin as spaces on
// black, once for each size.
void FrameBuilder::PaintMargin(std::string& out) {
  const int top = layout_.fits ? layout_.top : height_;
  const int bottom = layout_.fits ? layout_.top + layout_.rows : height_;
  const int left = layout_.fits ? layout_.left : width_;
  const int right = layout_.fits ? layout_.left + kColumns : width_;
  const auto spaces = [&](int y, int from, int to) {
    if (y == height_ - 1 && to == width_ && s_.last_column_scrolls) --to;
    if (from >= to) return;
    MoveTo(y, from, out);
    for (int x = from; x < to; ++x) Put(kBlackBlank, out);
  };
  for (int y = 0; y < height_; ++y) {
    if (y < top || y >= bottom) {
      spaces(y, 0, width_);
    } else {
      spaces(y, 0, left);
      spaces(y, right, width_);
    }
  }
}

void FrameBuilder::TooSmall(std::string& out) {
  char second[64];
  std::snprintf(second, sizeof second, "this one is %dx%d", width_, height_);
  const std::string_view message[] = {"dnasaver needs a terminal of 80x24,", second};
  UsePen(Cell{'x', 7, 0}, out);
  for (int i = 0; i < 2; ++i) {
    const int y = height_ / 2 - 1 + i;
    if (y < 0 || y >= height_) continue;
    const int length = static_cast<int>(message[i].size());
    const int x = length < width_ ? (width_ - length) / 2 : 0;
    MoveTo(y, x, out);
    Text(message[i].substr(0, static_cast<std::size_t>(width_ - x)), out);
  }
}

void FrameBuilder::ScrollIfShifted(const Screen& screen, std::string& out) {
  const std::uint64_t scrolls = screen.Scrolls() - scrolls_seen_;
  scrolls_seen_ = screen.Scrolls();
  if (scrolls == 0 || scrolls >= kScrollRows) return;
  if (s_.scroll_region.empty() || s_.scroll_forward.empty()) return;
  // The rows a scroll brings in are blank on the background in force where the
  // terminal erases in colour, else on its own: they are then written whole, which
  // only the picture's own cells can be, not a margin beside them.
  const bool black_comes_in = !s_.colours || s_.erases_in_colour;
  if (!black_comes_in && (layout_.left != 0 || width_ != kColumns)) return;
  using Row = std::array<Cell, kColumns>;
  // How many of the screen's rows the terminal shows `by` rows further down.
  const auto rows_kept = [&](int by) {
    int kept = 0;
    for (int row = 0; row + by < kScrollRows; ++row) {
      const Row& shown = shown_[static_cast<std::size_t>(row + by)];
      int column = 0;
      while (column < kColumns &&
             Shown(screen.At(row + 1, column + 1)) == shown[static_cast<std::size_t>(column)])
        ++column;
      kept += column == kColumns;
    }
    return kept;
  };
  // Not where what was written since has made the rows moved mostly new anyway.
  const int by = static_cast<int>(scrolls);
  if (rows_kept(by) < rows_kept(0) + 2) return;
  if (s_.colours && !PenFits(kBlackBlank)) UsePen(kBlackBlank, out);
  const int top = layout_.top;
  const int bottom = layout_.top + kScrollRows - 1;
  out += Expand(s_.scroll_region, top, bottom);
  Address(bottom, 0, out);
  for (int i = 0; i < by; ++i) out += s_.scroll_forward;
  out += Expand(s_.scroll_region, 0, height_ - 1);
  cursor_ = {};  // setting the region moves it
  for (int row = 0; row < kScrollRows; ++row) {
    Row& shown = shown_[static_cast<std::size_t>(row)];
    if (row + by < kScrollRows) {
      shown = shown_[static_cast<std::size_t>(row + by)];
    } else {
      shown.fill(black_comes_in ? kBlackBlank : kUnknown);
    }
  }
}

void FrameBuilder::Draw(const Screen& screen, std::string& out) {
  if (fresh_) Start(out);
  if (!layout_.fits) return;
  ScrollIfShifted(screen, out);
  for (int row = 0; row < layout_.rows; ++row) {
    const int y = layout_.top + row;
    auto& shown = shown_[static_cast<std::size_t>(row)];
    for (int column = 0; column < kColumns; ++column) {
      const Cell want = Shown(screen.At(row + 1, column + 1));
      Cell& cell = shown[static_cast<std::size_t>(column)];
      if (want == cell) continue;
      const int x = layout_.left + column;
      if (y == height_ - 1 && x == width_ - 1 && s_.last_column_scrolls) {
        continue;  // such a terminal scrolls when its last cell is written
      }
      const bool here = cursor_.known && cursor_.y == y && cursor_.x == x;
      if ((here || RunsOnTo(y, x)) && LooksLikeLast(want)) {
        // The run of cells in one colour that makes most of a flat-out frame.
        if (!here) MoveTo(y, x, out);
        PutLikeLast(want, out);
        cell = want;
        continue;
      }
      if (!here && !RunsOnTo(y, x)) Bridge(row, column, out);
      MoveTo(y, x, out);
      Put(want, out);
      cell = want;
    }
  }
}

// Cells between the cursor and the picture's `row`, `column` are written again,
// unchanged, rather than moving the cursor over them, when they cost no more bytes
// than the move would. Where rows run on, the bridge goes on from the end of one row
// into the start of the next: a return and a line feed would end a terminal
// emulator's run of text.
void FrameBuilder::Bridge(int row, int column, std::string& out) {
  if (!cursor_.known) return;
  int from_row = cursor_.y - layout_.top;
  int from_column = cursor_.x - layout_.left;
  if (from_column == kColumns && RunsOnTo(cursor_.y + 1, layout_.left)) {
    ++from_row;
    from_column = 0;
  }
  const int cells = (row - from_row) * kColumns + column - from_column;
  if (cells <= 0 || cells > kLongestBridge || from_column < 0 || from_column >= kColumns) return;
  const bool runs_on = s_.wraps_late && layout_.left == 0 && width_ == kColumns;
  if (from_row != row && !(runs_on && from_row == row - 1)) return;
  const Cell* between[kLongestBridge];
  std::size_t bytes = 0;
  // The cells between were passed over as the screen has them, so none is unknown.
  for (int i = 0, r = from_row, c = from_column; i < cells; ++i) {
    const Cell& cell = shown_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    if (!(LooksLikeLast(cell) || PenFits(cell))) return;
    bytes += glyphs_[cell.character].size;
    between[i] = &cell;
    if (++c == kColumns) {
      c = 0;
      ++r;
    }
  }
  if (bytes > move_bytes_) return;
  MoveTo(layout_.top + from_row, layout_.left + from_column, out);
  for (int i = 0; i < cells; ++i) {
    if (from_column + i == kColumns) MoveTo(layout_.top + row, layout_.left, out);  // runs on
    Put(*between[i], out);
  }
}

void FrameBuilder::Finish(std::string& out) {
  if (pen_.line_drawing) out += s_.line_drawing_off;
  out += s_.reset;
  pen_ = {};
  last_ = kUnknown;
  out += s_.show_cursor;
  // The prompt comes on the picture's row 25, which the show leaves blank, or on a
  // new line below the picture when the terminal has no room for that row.
  if (!layout_.fits) {
    out += s_.clear;
  } else if (layout_.top + kScrollRows < height_) {
    Address(layout_.top + kScrollRows, 0, out);
  } else {
    Address(height_ - 1, 0, out);
    out += "\r\n";
  }
  cursor_ = {};
}

}  // namespace dnasaver::terminal
