// libFuzzer target for the key decoder. Beside crashes and undefined behaviour it
// checks what the program's exit depends on:
//   - the Escape keys are exactly the Escape bytes followed by another Escape or by
//     silence: an Escape followed by any other byte is Alt with it, part of a sequence
//     or a string's end, never the Escape key (so bytes without an Escape byte never
//     give it);
//   - an OSC or DCS string, whatever its bytes other than Escape and BEL, gives no key;
//   - whatever came before, a pause longer than every bound of the decoder and then
//     a lone Escape byte give the Escape key.
// The first two bytes of an input choose how it is cut into reads and how far the
// clock moves between them; the rest is what the terminal sent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace {

using dnasaver::KeyDecoder;

constexpr std::int64_t kMs = 1'000'000;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

bool Valid(const dnasaver::KeyText& key) {
  if (key.size() == 1) return true;
  return key.size() == 2 && key[0] == 0 && key[1] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  const std::int64_t step_ns = data[1] * kMs / 4;  // 0 to 64 ms: either side of the delay
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  // Within the reads below no delay is ever settled before the next byte is read:
  // only the last byte is followed by silence.
  std::size_t escapes_due = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && (i + 1 == bytes.size() || bytes[i + 1] == '\x1b')) ++escapes_due;
  }

  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  std::int64_t now = 0;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    decoder.Feed(bytes.substr(at, chunk), now, out);
    decoder.Expire(now, out);
    if (const auto deadline = decoder.Deadline()) {
      Check(*deadline > now, "Expire left something due");
      Check(*deadline <= now + KeyDecoder::kEscapeDelayNs, "a wait longer than the delay");
    }
    now += step_ns;
  }
  now += 60'000 * kMs;  // a long pause
  decoder.Expire(now, out);
  Check(!decoder.Deadline().has_value(), "still waiting after a long pause");
  std::size_t escapes = 0;
  for (const auto& d : out) {
    Check(Valid(d.key), "a key that is neither one character nor 0 and a scan code");
    Check(d.at_ns < now, "a key stamped in the future");
    if (d.key == dnasaver::kEscape) ++escapes;
  }
  Check(escapes <= escapes_due, "Escape from an ESC that a byte other than ESC followed");
  Check(escapes >= escapes_due, "ESC ESC, or ESC and silence, without the Escape key");

  // The same bytes as the body of a string, in the same reads a millisecond apart.
  std::string body;
  for (const char c : bytes) {
    if (c != '\x1b' && c != '\x07') body += c;
  }
  std::size_t before = out.size();
  for (const std::string& string : {"\x1b]" + body + "\x07", "\x1bP" + body + "\x1b\\"}) {
    for (std::size_t at = 0; at < string.size(); at += chunk) {
      decoder.Feed(std::string_view(string).substr(at, chunk), now, out);
      decoder.Expire(now, out);
      now += kMs;
    }
    Check(out.size() == before, "a key from inside a string");
    Check(!decoder.Deadline().has_value(), "still waiting after a whole string");
  }

  // Then a lone Escape.
  now += 60'000 * kMs;
  before = out.size();
  decoder.Feed("\x1b", now, out);
  Check(out.size() == before, "a lone Escape decided before its delay");
  decoder.Expire(now + KeyDecoder::kEscapeDelayNs, out);
  Check(out.size() == before + 1 && out.back().key == dnasaver::kEscape,
        "a lone Escape after a pause is not the Escape key");
  Check(!decoder.Deadline().has_value(), "still waiting after the Escape");
  return 0;
}
