// The PC's scan codes, which PollKey gives after character 0 for a key without a
// character code. Every console reports its keys with these.
#pragma once

namespace dnasaver::pc_keys {

inline constexpr unsigned char kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
                               kPageUp = 73, kPageDown = 81, kInsert = 82, kDelete = 83,
                               kCentre = 76, kBackTab = 15;
// F1 to F10 are 59 to 68 in a row; F11 and F12 came later and stand apart.
inline constexpr unsigned char kF1 = 59, kF11 = 133, kF12 = 134;

// The scan code of a letter's key, for Alt with that letter.
inline unsigned char LetterScan(unsigned char letter) {
  static constexpr unsigned char kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return kScans[(letter | 0x20) - 'a'];
}

// Alt with a key that has no letter: 1 to 9 and 0 are 120 to 129 in a row; the rest
// stand apart. Enter, Backspace, Tab and the punctuation keys give these on the
// enhanced keyboard only, as F11 and F12 do.
inline constexpr unsigned char kAltDigit1 = 120, kAltMinus = 130, kAltEquals = 131,
                               kAltLeftBracket = 26, kAltRightBracket = 27, kAltSemicolon = 39,
                               kAltQuote = 40, kAltBackQuote = 41, kAltBackslash = 43,
                               kAltComma = 51, kAltPeriod = 52, kAltSlash = 53, kAltEnter = 28,
                               kAltBackspace = 14, kAltTab = 165;

// The scan code that Alt gives with the key of a terminal's character, on the US
// layout that the scan codes are named after: Alt takes no notice of Shift, so '!'
// is Alt+1 and 'Q' is Alt+Q. 0 where the PC gives no extended key: Space (Alt+Space
// is a plain space there), Ctrl with a letter, and anything else without a key.
inline unsigned char AltScan(unsigned char c) {
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return LetterScan(c);
  if (c >= '1' && c <= '9') return static_cast<unsigned char>(kAltDigit1 + (c - '1'));
  static constexpr char kShiftedDigits[] = "!@#$%^&*()";  // Shift with 1 to 9, 0
  for (int i = 0; i < 10; ++i) {
    if (c == static_cast<unsigned char>(kShiftedDigits[i]))
      return static_cast<unsigned char>(kAltDigit1 + i);
  }
  switch (c) {
    case '0': return kAltDigit1 + 9;
    case '-':
    case '_': return kAltMinus;
    case '=':
    case '+': return kAltEquals;
    case '[':
    case '{': return kAltLeftBracket;
    case ']':
    case '}': return kAltRightBracket;
    case ';':
    case ':': return kAltSemicolon;
    case '\'':
    case '"': return kAltQuote;
    case '`':
    case '~': return kAltBackQuote;
    case '\\':
    case '|': return kAltBackslash;
    case ',':
    case '<': return kAltComma;
    case '.':
    case '>': return kAltPeriod;
    case '/':
    case '?': return kAltSlash;
    case '\r': return kAltEnter;
    case '\t': return kAltTab;
    case '\b':
    case 0x7f: return kAltBackspace;  // a terminal's Backspace sends either
    default: return 0;
  }
}

}  // namespace dnasaver::pc_keys
