// Turns the bytes a terminal sends into PC keys: characters as they are, and cursor,
// editing and function keys as character 0 with the PC's scan code. Escape sequences
// are taken whole: a sequence that names no key (a mouse or focus report, a paste
// marker, anything unknown) is dropped, and never leaks as an Escape followed by letters.
// Escape and another key's byte is Alt with that key: the PC's extended key for it, a
// space for Alt+Space, or nothing where the PC has no such key; never Escape. Escape
// twice is Escape, and the second starts afresh. OSC, DCS, APC, PM and SOS strings
// (ESC ], P, _, ^, X) are dropped whole, up to BEL or ESC \; the same two bytes and
// then silence are Alt with that key.
//
// Nothing holds the decoder for long: every unfinished sequence or character is settled
// by Expire once its delay is up (a string's once its bytes stop coming), and a control
// sequence or string longer than its limit is dropped there and then. A byte that
// cannot belong to the sequence or character under way ends it and is read afresh,
// so an Escape typed into a broken sequence or a string is still an Escape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.h"

namespace dnasaver {

class KeyDecoder {
 public:
  // A lone Escape is told from the start of a sequence by the silence after it.
  static constexpr std::int64_t kEscapeDelayNs = 25'000'000;
  // Parameter and intermediate bytes a control sequence may have; far more than any
  // key or report has.
  static constexpr std::size_t kLongestSequence = 32;
  // Bytes an OSC, DCS, APC, PM or SOS string may have: window titles, colour and
  // capability answers, a pasted clipboard.
  static constexpr std::size_t kLongestString = 4096;

  struct Decoded {
    KeyText key;
    std::int64_t at_ns;  // when the key's first byte was read
  };

  // Bytes read at `now_ns` (a monotonic clock); complete keys are appended to `out`.
  void Feed(std::string_view bytes, std::int64_t now_ns, std::vector<Decoded>& out);
  // Settles what has waited long enough: a lone Escape becomes the Escape key,
  // an unfinished sequence or character is dropped.
  void Expire(std::int64_t now_ns, std::vector<Decoded>& out);
  // When Expire next has something to settle, if anything waits.
  std::optional<std::int64_t> Deadline() const;

 private:
  enum class State {
    kGround,
    kEscape,
    kCsi,            // ESC [ or ESC O, then parameters, intermediates, a final byte
    kLinuxFunction,  // ESC [ [, then one letter
    kMouse,          // ESC [ M, then three bytes
    kString,         // ESC ], P, _, ^ or X, then anything up to BEL or ST (ESC \)
    kStringEscape,   // an ESC inside a string: ST, or the string's end all the same
    kUtf8
  };

  void Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out);
  void Emit(KeyText key, std::vector<Decoded>& out) { out.push_back({key, started_ns_}); }
  void CsiByte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out);
  void EmitAlt(unsigned char byte, std::vector<Decoded>& out);
  bool EmitLetterKey(unsigned char final_byte, std::vector<Decoded>& out);
  void FinishCsi(unsigned char final_byte, std::vector<Decoded>& out);
  void FinishSs3(unsigned char final_byte, std::vector<Decoded>& out);
  void Utf8Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out);

  State state_ = State::kGround;
  std::int64_t started_ns_ = 0;
  std::int64_t last_ns_ = 0;       // when a string's last byte was read
  unsigned char introducer_ = 0;   // the string's second byte: ], P, _, ^ or X
  std::size_t string_length_ = 0;  // and how many bytes it has had since
  bool ss3_ = false;               // the sequence began ESC O rather than ESC [
  std::string params_;             // its parameter bytes, at most kLongestSequence
  std::size_t intermediates_ = 0;  // and how many intermediate bytes followed them
  int pending_ = 0;                // bytes still to come: mouse report or UTF-8 character
  char32_t code_point_ = 0;
  unsigned char next_low_ = 0x80, next_high_ = 0xBF;  // the range of the next UTF-8 byte
};

}  // namespace dnasaver
