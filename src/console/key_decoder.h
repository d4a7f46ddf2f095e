// Turns the bytes a terminal sends into PC keys: characters as they are, and cursor,
// editing and function keys as character 0 with the PC's scan code. Escape sequences
// are taken whole: a sequence that names no key, a mouse, focus or paste report is
// dropped, and never leaks as an Escape followed by letters.
#pragma once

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

  struct Decoded {
    KeyText key;
    std::int64_t at_ns;  // when the key's first byte was read
  };

  // Bytes read at `now_ns` (a monotonic clock); complete keys are appended to `out`.
  void Feed(std::string_view bytes, std::int64_t now_ns, std::vector<Decoded>& out);
  // Settles what has waited long enough: a lone Escape becomes the Escape key,
  // an unfinished sequence is dropped.
  void Expire(std::int64_t now_ns, std::vector<Decoded>& out);
  // When Expire next has something to settle, if anything waits.
  std::optional<std::int64_t> Deadline() const;

 private:
  enum class State {
    kGround,
    kEscape,
    kCsi,
    kOverlong,
    kSs3,
    kLinuxFunction,
    kMouse,
    kUtf8,
    kPaste
  };

  void Byte(unsigned char byte, std::int64_t now_ns, std::vector<Decoded>& out);
  void Emit(KeyText key, std::vector<Decoded>& out) { out.push_back({key, started_ns_}); }
  void FinishCsi(unsigned char final_byte, std::vector<Decoded>& out);

  State state_ = State::kGround;
  std::int64_t started_ns_ = 0;
  std::string params_;  // a CSI sequence's parameter and intermediate bytes
  int pending_ = 0;     // bytes still to come: mouse report or UTF-8 character
  char32_t code_point_ = 0;
  std::string paste_tail_;  // the last bytes seen inside a paste, to find its end
};

}  // namespace dnasaver
