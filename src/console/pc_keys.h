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

}  // namespace dnasaver::pc_keys
