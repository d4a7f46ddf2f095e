/*
 * Checks how terminal input bytes become PC keys: plain characters, or extended keys with a scan
 * code. The table cases go through Decode, which feeds all bytes at time 0 and then lets the
 * escape delay run out. The later tests drive a KeyDecoder directly, with times in nanoseconds, to
 * check split, late and very long input.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dnasaver {
namespace {

constexpr std::int64_t kMs = 1'000'000;

std::vector<KeyText> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed(bytes, 0, out);
  decoder.Expire(100 * kMs, out);  // long after: whatever waits is settled
  std::vector<KeyText> keys;
  for (const auto& d : out) keys.push_back(d.key);
  return keys;
}

// Writes a character as its code and an extended key as "0+" and its scan code, so Up is "0+72"
// and a failed comparison can be read.
std::string Show(const std::vector<KeyText>& keys) {
  std::string text;
  for (const auto& key : keys) {
    text += key.size() == 1 ? std::to_string(key[0]) : "0+" + std::to_string(key[1]);
    text += ' ';
  }
  return text;
}

KeyText X(unsigned char scan) { return KeyText::Extended(scan); }
KeyText C(unsigned char c) { return KeyText::Char(c); }

struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyText> keys;
};

class Decoding : public ::testing::TestWithParam<Case> {};

TEST_P(Decoding, GivesPcKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << c.name;
}

// The names become test names, so they must be unique and hold only letters, digits or
// underscores. Some literals are split because a hex escape takes in every hex digit after it:
// "\x1ba" would be one character, not Escape and 'a'. The X10 mouse report has three bytes after
// the M, here a space and two of 0x21, which must vanish with it.
INSTANTIATE_TEST_SUITE_P(
    Keys, Decoding,
    ::testing::Values(
        Case{"Letters", "aF", {C('a'), C('F')}},
        Case{"EnterTabBackspace", "\r\t\x7f\b", {C(13), C(9), C(8), C(8)}},
        Case{"LoneEscape", "\x1b", {kEscape}}, Case{"TwoEscapes", "\x1b\x1b", {kEscape, kEscape}},
        Case{"ArrowsNormalAndApplicationMode",
             "\x1b[A\x1b[B\x1bOC\x1bOD",
             {X(72), X(80), X(77), X(75)}},
        Case{"HomeEndBothWays",
             "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF",
             {X(71), X(79), X(71), X(79), X(71), X(79)}},
        Case{"EditingKeys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X(82), X(83), X(73), X(81)}},
        Case{"FunctionKeys",
             "\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
             {X(59), X(62), X(63), X(64), X(68), X(133), X(134)}},
        Case{"LinuxConsoleF1", "\x1b[[A\x1b[[E", {X(59), X(63)}},
        Case{"ModifiedArrowIsTheArrow", "\x1b[1;5A", {X(72)}},
        Case{"UnknownSequenceIsDroppedWhole", "\x1b[99~\x1b[12;3Xq", {C('q')}},
        Case{"FocusReportsDropped", "\x1b[I\x1b[Ob", {C('b')}},
        Case{"SgrMouseDropped", "\x1b[<0;12;5M\x1b[<0;12;5mc", {C('c')}},
        Case{"X10MouseDropped", std::string("\x1b[M \x21\x21") + "d", {C('d')}},
        Case{"PasteDroppedWhole", "\x1b[200~abc\x1b\r\x1b[201~e", {C('e')}},
        Case{"AltLetterIsExtended",
             "\x1b"
             "a\x1bQ",
             {X(30), X(16)}},
        Case{"Utf8ToCodePage437", "\xc3\xa9\xe2\x95\x94", {C(0x82), C(0xC9)}},
        Case{"Utf8WithoutACodePage437CharacterDropped", "\xe2\x82\xacz", {C('z')}},
        Case{"CursorReportIgnored", "\x1b[?1;2c", {}},
        Case{"UnfinishedSequenceDroppedAfterTheDelay", "\x1b[12", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, EscapeWaitsForTheDelayAndASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed("\x1b", 0, out);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), KeyDecoder::kEscapeDelayNs);
  decoder.Expire(KeyDecoder::kEscapeDelayNs - 1, out);
  EXPECT_TRUE(out.empty()) << "too early to tell";
  decoder.Feed("[", 5 * kMs, out);
  decoder.Feed("A", 6 * kMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, X(72)) << "an Up arrow never reaches the show as Escape and 'A'";
  // The key carries the time of its first byte, not the 6 ms at which the sequence was complete.
  EXPECT_EQ(out[0].at_ns, 0);
  EXPECT_FALSE(decoder.Deadline().has_value());

  decoder.Feed("\x1b", 50 * kMs, out);
  // The delay counts from the Escape byte and ends exactly at the deadline; one nanosecond
  // earlier, as above, nothing comes out. Decoded keys are appended, so `out` now holds two.
  decoder.Expire(50 * kMs + KeyDecoder::kEscapeDelayNs, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].key, kEscape);
  EXPECT_EQ(out[1].at_ns, 50 * kMs);
}

TEST(KeyDecoder, OverlongSequencesAndHugePastesUseNoMemory) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  // Neither the 1000 digits nor the paste of 1048576 bytes gives a key, and the letter right after
  // each must still be read normally.
  decoder.Feed("\x1b[" + std::string(1000, '1') + "~x", 0, out);
  decoder.Feed("\x1b[200~" + std::string(1 << 20, 'p') + "\x1b[201~y", 0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, C('x'));
  EXPECT_EQ(out[1].key, C('y'));
}

}  // namespace
}  // namespace dnasaver
