// Turns the bytes a terminal sends into PC keys: characters as they are, and cursor,
// editing and function keys as character 0 with the PC's scan code. Escape sequences
// are taken whole: a sequence that names no key (a mouse or focus report, a paste
// marker, anything unknown) is dropped, and never leaks as an Escape followed by letters.
// Escape and a letter is Alt with that letter; Escape and any other byte that starts
// no sequence is the Escape key, then that byte as it would be on its own.
//
// Nothing holds the decoder for long: every unfinished sequence or character is settled
// by Expire once its delay is up, and a control sequence longer than kLongestSequence
// bytes is dropped there and then. A byte that cannot belong to the sequence or
// character under way ends it and is read afresh, so an Escape typed into a broken
// sequence is still an Escape.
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
    kUtf8
  };

  void Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out);
  void Emit(KeyText key, std::vector<Decoded>& out) { out.push_back({key, started_ns_}); }
  void CsiByte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out);
  bool EmitLetterKey(unsigned char final_byte, std::vector<Decoded>& out);
  void FinishCsi(unsigned char final_byte, std::vector<Decoded>& out);
  void FinishSs3(unsigned char final_byte, std::vector<Decoded>& out);
  void Utf8Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out);

  State state_ = State::kGround;
  std::int64_t started_ns_ = 0;
  bool ss3_ = false;               // the sequence began ESC O rather than ESC [
  std::string params_;             // its parameter bytes, at most kLongestSequence
  std::size_t intermediates_ = 0;  // and how many intermediate bytes followed them
  int pending_ = 0;                // bytes still to come: mouse report or UTF-8 character
  char32_t code_point_ = 0;
  unsigned char next_low_ = 0x80, next_high_ = 0xBF;  // the range of the next UTF-8 byte
};

}  // namespace dnasaver
