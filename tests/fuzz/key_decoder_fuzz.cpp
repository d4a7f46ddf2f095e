// libFuzzer target for the key decoder. Beside crashes and undefined behaviour it
// checks what the program's exit depends on:
//   - bytes without an Escape byte never give the Escape key;
//   - whatever came before, a pause longer than every bound of the decoder and then
//     a lone Escape byte give the Escape key.
// The first two bytes of an input choose how it is cut into reads and how far the
// clock moves between them; the rest is what the terminal sent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  const bool has_escape = bytes.find('\x1b') != std::string_view::npos;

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
  for (const auto& d : out) {
    Check(Valid(d.key), "a key that is neither one character nor 0 and a scan code");
    Check(d.at_ns <= now, "a key stamped in the future");
    if (!has_escape) Check(!(d.key == dnasaver::kEscape), "Escape from input without ESC");
  }

  // A long pause, then a lone Escape.
  now += 60'000 * kMs;
  decoder.Expire(now, out);
  Check(!decoder.Deadline().has_value(), "still waiting after a long pause");
  const std::size_t before = out.size();
  decoder.Feed("\x1b", now, out);
  Check(out.size() == before, "a lone Escape decided before its delay");
  decoder.Expire(now + KeyDecoder::kEscapeDelayNs, out);
  Check(out.size() == before + 1 && out.back().key == dnasaver::kEscape,
        "a lone Escape after a pause is not the Escape key");
  Check(!decoder.Deadline().has_value(), "still waiting after the Escape");
  return 0;
}
