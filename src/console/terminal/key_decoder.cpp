#include "console/terminal/key_decoder.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace dnasaver {

namespace {

using namespace pc_keys;

// The second byte of an OSC, DCS, APC, PM or SOS string: ESC ], P, _, ^ or X. Alt with
// one of these keys sends the same two bytes, and then nothing.
bool StartsString(unsigned char c) {
  return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

// The bytes of a control sequence: ESC [, parameters, intermediates, one final byte.
bool IsParameter(unsigned char c) { return c >= 0x30 && c <= 0x3f; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2f; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7e; }

// The number before the first ';' or ':' of a sequence's parameters; 1 when there is
// none. It stops growing at a bound far above every number that names a key, so a
// run of digits cannot overflow into one that does.
int FirstParameter(std::string_view params) {
  constexpr int kSaturated = 1'000'000;
  if (params.empty() || params[0] < '0' || params[0] > '9') return 1;
  int number = 0;
  for (const char c : params) {
    if (c < '0' || c > '9') break;
    number = std::min(number * 10 + (c - '0'), kSaturated);
  }
  return number;
}

// Parameters that begin with one of < = > ? belong to reports and private sequences,
// never to a key.
bool IsPrivate(std::string_view params) {
  return !params.empty() && params[0] >= '<' && params[0] <= '?';
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ns, std::vector<Decoded>& out) {
  for (const char c : bytes) Byte(static_cast<unsigned char>(c), now_ns, out);
}

void KeyDecoder::Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out) {
  switch (state_) {
    case State::kGround:
      started_ns_ = now_ns;
      if (byte == 0x1b) {
        state_ = State::kEscape;
      } else if (byte == 0x7f) {
        Emit(KeyText::Char(8), out);  // Backspace is character 8 on a PC
      } else if (byte < 0x80) {
        Emit(KeyText::Char(byte), out);
      } else {
        // The lead byte of a UTF-8 character, and the range its next byte must be in
        // for the shortest form of a scalar value: no overlong forms, no surrogates
        // (ED A0 to ED BF), nothing above U+10FFFF (F4 90 and up). Other bytes here,
        // stray continuation bytes, C0, C1 and F5 to FF, give nothing.
        next_low_ = 0x80;
        next_high_ = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
          pending_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
          pending_ = 2;
          if (byte == 0xE0) next_low_ = 0xA0;
          if (byte == 0xED) next_high_ = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
          pending_ = 3;
          if (byte == 0xF0) next_low_ = 0x90;
          if (byte == 0xF4) next_high_ = 0x8F;
        } else {
          return;
        }
        code_point_ = byte & (0x7F >> (pending_ + 1));
        state_ = State::kUtf8;
      }
      return;

    case State::kUtf8: Utf8Byte(byte, now_ns, out); return;

    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        state_ = State::kCsi;
        ss3_ = byte == 'O';
        params_.clear();
        intermediates_ = 0;
      } else if (byte == 0x1b) {
        Emit(kEscape, out);  // the first of two Escapes; the second starts afresh
        started_ns_ = now_ns;
      } else if (StartsString(byte)) {
        state_ = State::kString;
        introducer_ = byte;
        string_length_ = 0;
        last_ns_ = now_ns;
      } else {
        state_ = State::kGround;
        EmitAlt(byte, out);
      }
      return;

    case State::kString:
      last_ns_ = now_ns;
      if (byte == 0x1b) {
        state_ = State::kStringEscape;
      } else if (byte == 0x07 || ++string_length_ >= kLongestString) {
        state_ = State::kGround;  // BEL ends it; too long a string is dropped there
      }
      return;

    case State::kStringEscape:
      if (byte == '\\') {  // ESC \, the string's terminator
        state_ = State::kGround;
        return;
      }
      // Any other byte: the string ended at the Escape, which is a key's or another
      // sequence's, and is read afresh.
      state_ = State::kEscape;
      started_ns_ = last_ns_;
      Byte(byte, now_ns, out);
      return;

    case State::kCsi: CsiByte(byte, now_ns, out); return;

    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        Emit(KeyText::Extended(static_cast<unsigned char>(kF1 + (byte - 'A'))), out);
      } else if (!IsFinal(byte)) {
        Byte(byte, now_ns, out);
      }
      return;

    case State::kMouse:
      // Each of the three bytes is 32 plus a value; anything below is no part of it.
      if (byte < 0x20) {
        state_ = State::kGround;
        Byte(byte, now_ns, out);
      } else if (--pending_ == 0) {
        state_ = State::kGround;
      }
      return;
  }
}

void KeyDecoder::Utf8Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out) {
  if (byte < next_low_ || byte > next_high_) {  // broken character: drop it, read this afresh
    state_ = State::kGround;
    Byte(byte, now_ns, out);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (--pending_ > 0) return;
  state_ = State::kGround;
  // Only the shortest form gets here, so the code point is 0x80 or more: no character
  // of several bytes can be a control character such as Escape.
  const int character = UnicodeToCp437(code_point_);
  if (character >= 0x80) Emit(KeyText::Char(static_cast<unsigned char>(character)), out);
}

void KeyDecoder::CsiByte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out) {
  if (!ss3_ && params_.empty() && intermediates_ == 0) {
    if (byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
      state_ = State::kLinuxFunction;
      return;
    }
    if (byte == 'M') {  // an X10 mouse report: three more bytes
      state_ = State::kMouse;
      pending_ = 3;
      return;
    }
  }
  if (IsFinal(byte)) {
    state_ = State::kGround;
    if (ss3_) {
      FinishSs3(byte, out);
    } else {
      FinishCsi(byte, out);
    }
    return;
  }
  const bool parameter = IsParameter(byte) && intermediates_ == 0;
  if (!parameter && !IsIntermediate(byte)) {
    // Not a sequence any terminal sends: drop it, and read this byte afresh.
    state_ = State::kGround;
    Byte(byte, now_ns, out);
    return;
  }
  if (params_.size() + intermediates_ >= kLongestSequence) {
    state_ = State::kGround;  // too long to be a key: dropped, what follows is read as keys
    return;
  }
  if (parameter) {
    params_ += static_cast<char>(byte);
  } else {
    ++intermediates_;
  }
}

// The keys that CSI and SS3 sequences both name by their final letter: the cursor
// keys, Home, End, the keypad's centre and F1 to F4. Gives whether it was one.
bool KeyDecoder::EmitLetterKey(unsigned char final_byte, std::vector<Decoded>& out) {
  auto key = [&](unsigned char scan) {
    Emit(KeyText::Extended(scan), out);
    return true;
  };
  switch (final_byte) {
    case 'A': return key(kUp);
    case 'B': return key(kDown);
    case 'C': return key(kRight);
    case 'D': return key(kLeft);
    case 'H': return key(kHome);
    case 'F': return key(kEnd);
    case 'E': return key(kCentre);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return key(static_cast<unsigned char>(kF1 + (final_byte - 'P')));
    default: return false;
  }
}

void KeyDecoder::FinishCsi(unsigned char final_byte, std::vector<Decoded>& out) {
  // Mouse reports, answers to queries and sequences with intermediates name no key.
  if (IsPrivate(params_) || intermediates_ > 0) return;
  const int number = FirstParameter(params_);
  if (EmitLetterKey(final_byte, out)) return;
  auto key = [&](unsigned char scan) { Emit(KeyText::Extended(scan), out); };
  switch (final_byte) {
    case 'Z': key(kBackTab); return;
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
        case 21: key(static_cast<unsigned char>(kF1 + 5 + (number - 17))); return;
        case 23: key(kF11); return;
        case 24: key(kF12); return;
        default: return;  // the paste markers 200 and 201 among them
      }
    default: return;  // focus reports (I, O) and everything else that names no key
  }
}

void KeyDecoder::FinishSs3(unsigned char final_byte, std::vector<Decoded>& out) {
  if (IsPrivate(params_) || intermediates_ > 0) return;
  if (EmitLetterKey(final_byte, out)) return;
  switch (final_byte) {
    case 'M': Emit(KeyText::Char(13), out); return;  // keypad Enter
    default:
      // Keypad characters in application mode: ESC O j to ESC O y.
      if (final_byte >= 'j' && final_byte <= 'y')
        Emit(KeyText::Char(static_cast<unsigned char>(final_byte - 0x40)), out);
      return;
  }
}

// Alt with the key of `byte`, as the PC gives it: an extended key, a space for
// Alt+Space, or nothing at all. Never Escape.
void KeyDecoder::EmitAlt(unsigned char byte, std::vector<Decoded>& out) {
  if (byte == ' ') {
    Emit(KeyText::Char(' '), out);
  } else if (const unsigned char scan = AltScan(byte); scan != 0) {
    Emit(KeyText::Extended(scan), out);
  }
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  switch (state_) {
    case State::kGround: return std::nullopt;
    // A string may be long: it ends when its bytes stop coming.
    case State::kString:
    case State::kStringEscape: return last_ns_ + kEscapeDelayNs;
    default: return started_ns_ + kEscapeDelayNs;
  }
}

void KeyDecoder::Expire(std::int64_t now_ns, std::vector<Decoded>& out) {
  const auto deadline = Deadline();
  if (!deadline || now_ns < *deadline) return;
  switch (state_) {
    case State::kEscape: Emit(kEscape, out); break;
    case State::kString:
      // Nothing after ESC ] or ESC P: that was Alt+] or Alt+P, not a string.
      if (string_length_ == 0) EmitAlt(introducer_, out);
      break;
    case State::kStringEscape:
      // The string's last byte was a lone Escape: the string is dropped, the key kept.
      started_ns_ = last_ns_;
      Emit(kEscape, out);
      break;
    case State::kCsi:
      // ESC [ or ESC O and nothing more: Alt+[ or Alt+Shift+O.
      if (params_.empty() && intermediates_ == 0) EmitAlt(ss3_ ? 'O' : '[', out);
      break;
    default: break;
  }
  state_ = State::kGround;
}

}  // namespace dnasaver
