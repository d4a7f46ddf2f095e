/*
 * Runs terminal bytes one at a time through a state machine and appends each key it completes to
 * the caller's list. The state outlives a call to Feed, so a sequence or character may be split
 * between reads. Feed never checks the deadline itself: the caller has to call Expire once
 * Deadline has passed, or a lone Escape stays pending and the next byte is read as part of its
 * sequence. CSI sequences collect their parameters first and are turned into keys by FinishCsi.
 */
#include "console/key_decoder.h"

#include <cstdlib>

#include "console/cp437.h"

namespace dnasaver {

namespace {

// PC scan codes.
constexpr unsigned char kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
                        kPageUp = 73, kPageDown = 81, kInsert = 82, kDelete = 83, kCentre = 76,
                        kBackTab = 15, kF1 = 59, kF11 = 133, kF12 = 134;

// The scan code of a letter's key, for Alt with that letter.
unsigned char LetterScan(unsigned char letter) {
  // Indexed from a to z.
  static constexpr unsigned char kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // Setting bit 0x20 folds capitals, so A and a both give index 0, scan code 30. The caller must
  // have checked IsLetter, as other bytes would index outside the table.
  return kScans[(letter | 0x20) - 'a'];
}

bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// The number before the first ';' of a CSI sequence's parameters; 1 when there is none.
int FirstParameter(const std::string& params) {
  if (params.empty() || params[0] < '0' || params[0] > '9') return 1;
  // atoi stops at the semicolon, so "3;5" gives 3.
  return std::atoi(params.c_str());
}

// Bounds params_, so that a sequence without an end cannot grow memory.
constexpr std::size_t kLongestSequence = 32;
constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ns, std::vector<Decoded>& out) {
  for (const char c : bytes) Byte(static_cast<unsigned char>(c), now_ns, out);
}

void KeyDecoder::Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out) {
  switch (state_) {
    case State::kGround:
      // Set only as a key starts, so a key of several bytes carries the time of its first one.
      started_ns_ = now_ns;
      if (byte == 0x1b) {
        state_ = State::kEscape;
      } else if (byte == 0x7f) {
        Emit(KeyText::Char(8), out);  // Backspace is character 8 on a PC
      } else if (byte < 0x80) {
        Emit(KeyText::Char(byte), out);
      } else if ((byte & 0xE0) == 0xC0 || (byte & 0xF0) == 0xE0 || (byte & 0xF8) == 0xF0) {
        // The lead byte's high bits tell how many bytes follow, its low bits begin the code point.
        // For C3 A9, one byte follows and 3 is kept; then 3 shifted by 6, with 0x29 added, gives
        // 0xE9.
        pending_ = (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : 3;
        code_point_ = byte & (pending_ == 1 ? 0x1F : pending_ == 2 ? 0x0F : 0x07);
        state_ = State::kUtf8;
      }
      return;

    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {  // broken character: drop it, read this byte afresh
        state_ = State::kGround;
        // The state is ground by now, so this goes only one call deep.
        Byte(byte, now_ns, out);
        return;
      }
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--pending_ == 0) {
        state_ = State::kGround;
        const int character = UnicodeToCp437(code_point_);
        // A character outside code page 437 gives -1 and is dropped.
        if (character > 0) Emit(KeyText::Char(static_cast<unsigned char>(character)), out);
      }
      return;

    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        params_.clear();
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == 0x1b) {
        Emit(kEscape, out);  // the first of two Escapes
        // Comes after Emit, which stamps the first Escape with the old time. The state stays
        // kEscape, since the second may open a sequence.
        started_ns_ = now_ns;
      } else {
        // Alt with a key: a letter gives character 0 and the letter's scan code.
        state_ = State::kGround;
        if (IsLetter(byte)) Emit(KeyText::Extended(LetterScan(byte)), out);
      }
      return;

    case State::kSs3:
      state_ = State::kGround;
      switch (byte) {
        case 'A': Emit(KeyText::Extended(kUp), out); break;
        case 'B': Emit(KeyText::Extended(kDown), out); break;
        case 'C': Emit(KeyText::Extended(kRight), out); break;
        case 'D': Emit(KeyText::Extended(kLeft), out); break;
        case 'H': Emit(KeyText::Extended(kHome), out); break;
        case 'F': Emit(KeyText::Extended(kEnd), out); break;
        case 'E': Emit(KeyText::Extended(kCentre), out); break;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
          // Scan codes run on from F1: R gives 59 + 2 = 61, F3.
          Emit(KeyText::Extended(static_cast<unsigned char>(kF1 + (byte - 'P'))), out);
          break;
        case 'M': Emit(KeyText::Char(13), out); break;  // keypad Enter
        // For example p, 0x70, becomes 0x30, the digit 0.
        default:
          // Keypad characters in application mode: ESC O j to ESC O y.
          if (byte >= 'j' && byte <= 'y')
            Emit(KeyText::Char(static_cast<unsigned char>(byte - 0x40)), out);
          break;
      }
      return;

    case State::kCsi:
      // This and the M below would also pass as final bytes, so both are tested before those, and
      // only straight after ESC [.
      if (params_.empty() && byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
        state_ = State::kLinuxFunction;
        return;
      }
      if (params_.empty() && byte == 'M') {  // an X10 mouse report: three more bytes
        state_ = State::kMouse;
        pending_ = 3;
        return;
      }
      if (byte >= 0x40 && byte <= 0x7e) {
        // Must come before FinishCsi, which may move the state on to kPaste.
        state_ = State::kGround;
        FinishCsi(byte, out);
      } else if (byte < 0x20) {
        state_ = State::kGround;  // not a sequence any terminal sends: drop it
      } else if (params_.size() >= kLongestSequence) {
        state_ = State::kOverlong;  // drop it up to its final byte
      } else {
        params_ += static_cast<char>(byte);
      }
      return;

    case State::kOverlong:
      if ((byte >= 0x40 && byte <= 0x7e) || byte < 0x20) state_ = State::kGround;
      return;

    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        Emit(KeyText::Extended(static_cast<unsigned char>(kF1 + (byte - 'A'))), out);
      }
      return;

    case State::kMouse:
      // The three bytes are skipped whatever their values, as they can look like typed characters.
      if (--pending_ == 0) state_ = State::kGround;
      return;

    case State::kPaste:
      // Everything pasted is dropped, up to the end marker.
      paste_tail_ += static_cast<char>(byte);
      // Keeps just the last six bytes, the marker's length, so the marker is found even when split
      // between reads.
      if (paste_tail_.size() > kPasteEnd.size()) paste_tail_.erase(0, 1);
      if (paste_tail_ == kPasteEnd) {
        state_ = State::kGround;
        paste_tail_.clear();
      }
      return;
  }
}

void KeyDecoder::FinishCsi(unsigned char final_byte, std::vector<Decoded>& out) {
  if (!params_.empty() && (params_[0] == '<' || params_[0] == '?' || params_[0] == '>')) {
    return;  // mouse reports and answers to queries
  }
  // Only sequences ending in ~ use the number; for the others the final byte alone picks the key.
  const int number = FirstParameter(params_);
  auto key = [&](unsigned char scan) { Emit(KeyText::Extended(scan), out); };
  switch (final_byte) {
    case 'A': key(kUp); return;
    case 'B': key(kDown); return;
    case 'C': key(kRight); return;
    case 'D': key(kLeft); return;
    case 'H': key(kHome); return;
    case 'F': key(kEnd); return;
    case 'E': key(kCentre); return;
    case 'Z': key(kBackTab); return;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': key(static_cast<unsigned char>(kF1 + (final_byte - 'P'))); return;
    case '~':
      switch (number) {
        case 1:
        case 7: key(kHome); return;
        case 2: key(kInsert); return;
        case 3: key(kDelete); return;
        case 4:
        case 8: key(kEnd); return;
        case 5: key(kPageUp); return;
        case 6: key(kPageDown); return;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: key(static_cast<unsigned char>(kF1 + (number - 11))); return;
        case 17:
        case 18:
        case 19:
        case 20:
        // The numbers skip 16, so F6 starts afresh at 17: 59 + 5 = 64.
        case 21: key(static_cast<unsigned char>(kF1 + 5 + (number - 17))); return;
        case 23: key(kF11); return;
        case 24: key(kF12); return;
        case 200:
          state_ = State::kPaste;
          paste_tail_.clear();
          return;
        default: return;
      }
    default: return;  // focus reports (I, O) and everything else that names no key
  }
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  switch (state_) {
    case State::kEscape:
    case State::kCsi:
    case State::kOverlong:
    case State::kSs3:
    case State::kLinuxFunction:
    case State::kMouse:
    // Counted from the first byte; later bytes of a sequence do not extend it.
    case State::kUtf8: return started_ns_ + kEscapeDelayNs;
    // Ground has nothing waiting, and a paste may pause for any time without being cut off.
    default: return std::nullopt;
  }
}

void KeyDecoder::Expire(std::int64_t now_ns, std::vector<Decoded>& out) {
  const auto deadline = Deadline();
  if (!deadline || now_ns < *deadline) return;
  if (state_ == State::kEscape) Emit(kEscape, out);
  // Leftover parameters do no harm, as the next ESC [ clears them.
  state_ = State::kGround;
}

}  // namespace dnasaver
