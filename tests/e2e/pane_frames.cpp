// Runs in a tmux pane or an xterm: draws pictures that change at random through the
// terminal console, as the shows draw them, and after each frame reads its own pane
// back (capture-pane -e; in xterm, with PANE_FRAMES_PRINTED naming the file that
// xterm's printerCommand writes, the screen printed with its attributes) and
// compares it, cell for cell, with the screen model. A space,
// or text in its own background colour, must show its background and nothing else;
// any other cell its glyph in its colours. Where the terminal is larger than the
// picture, every cell around it must be a space on the PC's black.
//
//   pane_frames FRAMES SEED   status 0 when every frame showed exactly; what differed
//                             goes to stderr
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_palette.h"
#include "console/terminal/terminal_frame.h"
#include "console/terminal/terminal_render.h"
#include "console/terminal/terminal_terminfo.h"

namespace {

using dnasaver::kColumns;
using dnasaver::kRows;
using dnasaver::ColourDepth;

struct Look {
  char32_t glyph = U' ';
  std::string foreground;  // "" for the default
  std::string background;
  bool bold = false;
  bool blink = false;
};

std::string Indexed(int number) {
  std::string colour = "i";
  colour += std::to_string(number);
  return colour;
}

// The box characters of the VT100's line-drawing set, as a terminal names them that
// prints its screen in UTF-8 (xterm): its corners and lines are single ones.
char32_t LineDrawing(char32_t letter) {
  switch (letter) {
    case 'l': return U'\u250C';
    case 'k': return U'\u2510';
    case 'm': return U'\u2514';
    case 'j': return U'\u2518';
    case 'q': return U'\u2500';
    case 'x': return U'\u2502';
    default: return letter;
  }
}

// What tmux says the pane holds (capture-pane -e).
std::string CapturePane() {
  const char* pane = std::getenv("TMUX_PANE");
  const std::string command = std::string("tmux capture-pane -e -p -N -t '") + (pane ? pane : "") + "'";
  std::string all;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return all;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) all.append(buffer, n);
  pclose(pipe);
  return all;
}

std::string FileFrom(const char* path, std::size_t offset) {
  std::string all;
  if (FILE* file = std::fopen(path, "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) all.append(buffer, n);
    std::fclose(file);
  }
  return offset < all.size() ? all.substr(offset) : std::string();
}

// What xterm says its screen holds: the screen printed (media copy, CSI i) to the
// file its printerCommand writes, with every cell's attributes (printAttributes: 2).
std::string PrintScreen(const char* dump, int height) {
  const std::size_t before = FileFrom(dump, 0).size();
  const char print[] = "\x1b[i";
  if (write(STDOUT_FILENO, print, sizeof print - 1) < 0) return {};
  for (int wait = 0; wait < 100; ++wait) {
    const std::string printed = FileFrom(dump, before);
    if (std::count(printed.begin(), printed.end(), '\n') >= height) return printed;
    struct timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
  }
  return {};
}

// The terminal's rows, one a line, each cell's attributes given as SGR sequences
// where they change (tmux) or at every cell (xterm).
std::vector<std::vector<Look>> ReadPane(int height) {
  const char* dump = std::getenv("PANE_FRAMES_PRINTED");
  const std::string all = dump != nullptr ? PrintScreen(dump, height) : CapturePane();
  std::vector<std::vector<Look>> rows;
  Look pen;
  bool line_drawing = false;
  std::vector<Look> row;
  for (std::size_t i = 0; i < all.size();) {
    const auto byte = static_cast<unsigned char>(all[i]);
    if (byte == '\n') {
      rows.push_back(row);
      row.clear();
      ++i;
    } else if (byte == '\r') {
      ++i;
    } else if (byte == 0x1B && i + 1 < all.size() && all[i + 1] == '#') {  // a line's size
      i += 3;
    } else if (byte == 0x0E || byte == 0x0F) {  // the line-drawing set, as sent
      line_drawing = byte == 0x0E;
      ++i;
    } else if (byte == 0x1B && i + 1 < all.size() && all[i + 1] == '[') {
      std::size_t end = all.find('m', i);
      if (end == std::string::npos) break;
      std::vector<int> n;
      std::string number;
      for (char c : all.substr(i + 2, end - i - 2) + ";") {
        if (c == ';' || c == ':') {
          n.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
          number.clear();
        } else {
          number += c;
        }
      }
      for (std::size_t k = 0; k < n.size(); ++k) {
        const int p = n[k];
        if (p == 0) {
          pen = Look{};
        } else if (p == 1) {
          pen.bold = true;
        } else if (p == 5) {
          pen.blink = true;
        } else if (p == 22) {
          pen.bold = false;
        } else if (p == 25) {
          pen.blink = false;
        } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
          pen.foreground = Indexed(p >= 90 ? p - 82 : p - 30);
        } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
          pen.background = Indexed(p >= 100 ? p - 92 : p - 40);
        } else if (p == 39) {
          pen.foreground.clear();
        } else if (p == 49) {
          pen.background.clear();
        } else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
          (p == 38 ? pen.foreground : pen.background) = Indexed(n[k + 2]);
          k += 2;
        } else if ((p == 38 || p == 48) && k + 4 < n.size() && n[k + 1] == 2) {
          (p == 38 ? pen.foreground : pen.background) = "rgb" + std::to_string(n[k + 2]) + "," +
                                                          std::to_string(n[k + 3]) + "," + std::to_string(n[k + 4]);
          k += 4;
        }
      }
      i = end + 1;
    } else {
      char32_t code = byte;
      int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
      if (more > 0) code = byte & (0x3F >> more);
      for (++i; more > 0 && i < all.size(); --more, ++i) {
        code = code << 6 | (static_cast<unsigned char>(all[i]) & 0x3F);
      }
      Look cell = pen;
      cell.glyph = line_drawing ? LineDrawing(code) : code;
      row.push_back(cell);
    }
  }
  return rows;
}

// What the terminal shows for a code page 437 character: outside UTF-8 the box
// characters come from the line-drawing set and the rest of the upper half as ?.
char32_t Glyph(unsigned char c, bool utf8) {
  if (utf8 || c < 0x80) return dnasaver::Cp437ToUnicode(c);
  switch (c) {
    case 0xC9: return LineDrawing('l');
    case 0xBB: return LineDrawing('k');
    case 0xC8: return LineDrawing('m');
    case 0xBC: return LineDrawing('j');
    case 0xCD: return LineDrawing('q');
    case 0xBA: return LineDrawing('x');
    default: return U'?';
  }
}

std::string Colour(ColourDepth depth, int pc) {
  const dnasaver::TerminalColour colour = dnasaver::TerminalColourFor(depth, pc);
  if (depth == ColourDepth::kDirect || depth == ColourDepth::kTrueColour) {
    return "rgb" + std::to_string(colour.number >> 16) + "," + std::to_string(colour.number >> 8 & 255) + "," +
           std::to_string(colour.number & 255);
  }
  return Indexed(colour.number);
}

// The terminal console with a way to show a frame, as a paced show does.
class PaneConsole : public dnasaver::TerminalConsole {
 public:
  void ShowFrame() { WaitForFrameOrKey(NowNs() + dnasaver::kFrameNs); }
};

// The first few cells where the pane differs from the model, one a line; empty when
// it shows the model exactly.
std::string Differences(const dnasaver::Screen& screen, ColourDepth depth, bool bold_bright, bool utf8) {
  int height = 0;
  int width = 0;
  if (!dnasaver::terminal::CappedSize(height, width)) return "the terminal does not say its size\n";
  const dnasaver::terminal::Layout layout = dnasaver::terminal::LayoutFor(height, width);
  const std::vector<std::vector<Look>> pane = ReadPane(height);
  if (static_cast<int>(pane.size()) < height) return "the terminal gave " + std::to_string(pane.size()) + " rows\n";
  std::string report;
  int wrong = 0;
  for (int y = 0; y < height && wrong < 5; ++y) {
    for (int x = 0; x < width && wrong < 5; ++x) {
      const auto& line = pane[static_cast<std::size_t>(y)];
      // capture-pane leaves out the cells a clear left at the end of a line, with
      // whatever background the clear gave them: they can only be blanks.
      const bool cleared = x >= static_cast<int>(line.size());
      const Look got = cleared ? Look{} : line[static_cast<std::size_t>(x)];
      const int row = y - layout.top + 1;
      const int column = x - layout.left + 1;
      const bool margin = row < 1 || row > layout.rows || column < 1 || column > kColumns;
      bool right = false;
      std::string want;
      if (cleared) {
        const dnasaver::Cell model = margin ? dnasaver::Cell{' ', 7, 0} : screen.At(row, column);
        right = model.character == ' ' || (model.foreground & 15) == model.background;
        want = "a character where the line ends";
      } else if (margin) {
        right = got.glyph == U' ' && !got.blink && got.background == Colour(depth, 0);
        want = "margin: a space on black";
      } else {
        const dnasaver::Cell model = screen.At(row, column);
        const int fg = model.foreground & 15;
        if (model.character == ' ' || fg == model.background) {
          right = got.glyph == U' ' && !got.blink && got.background == Colour(depth, model.background);
          want = "a blank on " + std::to_string(model.background);
        } else {
          const bool bold = bold_bright && dnasaver::TerminalColourFor(depth, fg).bold;
          right = got.glyph == Glyph(model.character, utf8) && got.foreground == Colour(depth, fg) &&
                  got.background == Colour(depth, model.background) && got.blink == (model.foreground >= 16) &&
                  got.bold == bold;
          want = "character " + std::to_string(model.character) + " colour " + std::to_string(model.foreground) +
                 " on " + std::to_string(model.background);
        }
      }
      if (!right) {
        ++wrong;
        char glyph[16];
        std::snprintf(glyph, sizeof glyph, "U+%04X", static_cast<unsigned>(got.glyph));
        report += "row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) + ": " + want +
                  "; the pane shows " + glyph + " in '" + got.foreground + "' on '" + got.background + "'" +
                  (got.blink ? " blinking" : "") + (got.bold ? " bold" : "") + "\n";
      }
    }
  }
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pane_frames FRAMES SEED\n");
    return 2;
  }
  const int frames = std::atoi(argv[1]);
  std::mt19937 random(static_cast<unsigned>(std::atoi(argv[2])));
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string failure;
  int frame = 0;
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::string(codeset) == "UTF-8";
  {
    PaneConsole console;
    // As the renderer chooses them (terminal_render): the entry's colours, no 24-bit
    // colour unless COLORTERM says so.
    const bool ansi = !dnasaver::terminal::Raw("setaf").empty() && !dnasaver::terminal::Raw("setab").empty();
    const ColourDepth depth = dnasaver::ColourDepthFor(
        ansi, dnasaver::terminal::Number("colors"), false,
        dnasaver::SaysTrueColour(std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("TMUX"),
                                 std::getenv("STY")));
    const bool bold_bright = !dnasaver::terminal::String("bold").empty();
    const unsigned char characters[] = {'A', 'C', 'G', 'T', ' ', 'x', 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xDB};
    for (; frame < frames && failure.empty(); ++frame) {
      // Mostly whole rows anew, as the flat-out shows write them, with edits here and
      // there, blinking text, spaces in any colour, and now and then a clear.
      if (pick(8) == 0) {
        console.SetColour(pick(32), pick(8));
        console.ClearScreen();
      }
      for (int row = 1 + pick(3); row <= kRows; row += 1 + pick(2)) {
        console.Locate(row, 1);
        for (int column = 1; column <= kColumns; ++column) {
          if (pick(6) == 0) console.SetColour(pick(32), pick(8));
          const char c = static_cast<char>(characters[pick(pick(4) == 0 ? sizeof characters : 4)]);
          console.Put(std::string_view(&c, 1));
        }
      }
      for (int edit = pick(40); edit > 0; --edit) {
        console.SetColour(pick(32), pick(8));
        console.Locate(1 + pick(kRows), 1 + pick(kColumns));
        const char c = static_cast<char>(characters[pick(sizeof characters)]);
        console.Put(std::string(1 + static_cast<std::size_t>(pick(5)), c));
      }
      console.ShowFrame();
      // tmux takes the frame in its own time: a few tries before it counts as wrong.
      for (int attempt = 0; attempt < 20; ++attempt) {
        failure = Differences(console.screen(), depth, bold_bright, utf8);
        if (failure.empty()) break;
        struct timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
      }
    }
    console.Close(dnasaver::TerminalConsole::Ending::kKeepPicture);
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "frame %d differs from the model:\n%s", frame, failure.c_str());
    return 1;
  }
  std::fprintf(stderr, "%d frames, each shown exactly\n", frames);
  return 0;
}
