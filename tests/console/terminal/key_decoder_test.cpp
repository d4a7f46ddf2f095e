/*
 * Feeds a KeyDecoder the bytes a terminal sends and checks which PC keys come out, and with which
 * times. Feed either gives keys at once or leaves bytes waiting with a Deadline, and Expire
 * settles what waits once that time has come; both append to the caller's vector. Times are plain
 * arguments, so no test sleeps or reads a clock. Tables of named cases cover what each byte string
 * means, then the same strings cut across reads or parted by a pause, while single tests look at
 * stamps, deadlines and length limits.
 */
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace dnasaver {
namespace {

// One millisecond in the decoder's unit, the nanosecond. The fixed times in these tests hold only
// while kEscapeDelayNs is more than 20 ms (a string last fed at 20 ms must outlive an Expire at 40
// ms) and at most 98 ms (an Escape fed at 2 ms must be settled by an Expire at 100 ms).
constexpr std::int64_t kMs = 1'000'000;

// Gives the keys for bytes that arrive in a single read, without their times. The Expire is needed
// for input that ends undecided: without it a final lone Escape would still be waiting and be
// missing from the result.
std::vector<KeyText> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed(bytes, 0, out);
  decoder.Expire(100 * kMs, out);  // long after: whatever waits is settled
  std::vector<KeyText> keys;
  for (const auto& d : out) keys.push_back(d.key);
  return keys;
}

// Writes keys as numbers, so that a failed comparison can be read even for control characters. A
// one-character key is its code and an extended key is "0+" and its scan code: 'a' then Up gives
// "97 0+72 ". A key of another size than one is taken as extended and read at index 1, so an empty
// key must not be passed.
std::string Show(const std::vector<KeyText>& keys) {
  std::string text;
  for (const auto& key : keys) {
    text += key.size() == 1 ? std::to_string(key[0]) : "0+" + std::to_string(key[1]);
    text += ' ';
  }
  return text;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xc3 is negative, and shifting it would index before
    // the table. As an unsigned value it splits into 12 and 3, giving "c3".
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    text += ' ';
  }
  return text;
}

// Short forms that keep the tables readable: X takes the scan code of an extended key, C the code
// of a single character. Characters above 127 are given in code page 437, so C(0x82) is the key
// expected for the UTF-8 bytes c3 a9.
KeyText X(unsigned char scan) { return KeyText::Extended(scan); }
KeyText C(unsigned char c) { return KeyText::Char(c); }

struct Case {
  // Also becomes the end of the test's name through the lambda at each instantiation, so it may
  // hold only letters, digits and underscores and must be unique within its instantiation. Two
  // instantiations may share one, as both Keys and AltKeys have an EnterTabBackspace.
  const char* name;
  // A std::string can hold a zero byte, but one built from a bare literal stops at the first zero.
  // A case that needs one has to pass the length too, as ControlCharactersGiveNothing does with 7.
  std::string bytes;
  std::vector<KeyText> keys;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of Case.
// Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Decoding : public ::testing::TestWithParam<Case> {};

// Runs once for each Case of every instantiation of Decoding below. Both sides are compared as
// text from Show, so a mismatch prints the key codes themselves.
TEST_P(Decoding, GivesPcKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << c.name;
}

// Some literals are cut in two because a hex escape takes every hex digit that follows: "\x1ba"
// would be one escape, not Escape and 'a'. In Utf8ToCodePage437, c3 a9 carries 3 * 64 + 41 = 233,
// which is U+00E9 and has code 0x82 in code page 437. In X10MouseDropped the three bytes after
// "\x1b[M" belong to the report, so only the 'd' is a key.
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
        Case{"PasteMarkersDroppedWhatIsPastedReadAsKeys",
             "\x1b[200~ab\x1b[201~e",
             {C('a'), C('b'), C('e')}},
        Case{"AltLetterIsExtended",
             "\x1b"
             "a\x1bQ",
             {X(30), X(16)}},
        Case{"Utf8ToCodePage437", "\xc3\xa9\xe2\x95\x94", {C(0x82), C(0xC9)}},
        Case{"Utf8WithoutACodePage437CharacterDropped", "\xe2\x82\xacz", {C('z')}},
        Case{"CursorReportIgnored", "\x1b[?1;2c", {}},
        Case{"UnfinishedSequenceDroppedAfterTheDelay", "\x1b[12", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every key the decoder names, in each form a terminal sends it.
INSTANTIATE_TEST_SUITE_P(
    EveryKnownKey, Decoding,
    ::testing::Values(
        Case{"CsiCursorKeys",
             "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1b[E\x1b[Z",
             {X(72), X(80), X(77), X(75), X(71), X(79), X(76), X(15)}},
        Case{"Ss3CursorKeys",
             "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF\x1bOE",
             {X(72), X(80), X(77), X(75), X(71), X(79), X(76)}},
        Case{"CsiF1ToF4", "\x1b[P\x1b[Q\x1b[R\x1b[S", {X(59), X(60), X(61), X(62)}},
        Case{"Ss3F1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
        Case{"TildeEditingKeys",
             "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
             {X(71), X(82), X(83), X(79), X(73), X(81), X(71), X(79)}},
        Case{
            "TildeFunctionKeys",
            "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~"
            "\x1b[21~\x1b[23~\x1b[24~",
            {X(59), X(60), X(61), X(62), X(63), X(64), X(65), X(66), X(67), X(68), X(133), X(134)}},
        Case{"TildeNumbersThatNameNoKey", "\x1b[0~\x1b[9~\x1b[16~\x1b[22~\x1b[25~", {}},
        Case{"LinuxConsoleF1ToF5",
             "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
             {X(59), X(60), X(61), X(62), X(63)}},
        Case{"ModifiedKeysAreTheKeys",
             "\x1b[1;2B\x1b[3;5~\x1b[15;2~\x1b[;5C",
             {X(80), X(83), X(63), X(77)}},
        Case{"KeypadEnterAndCharacters",
             "\x1bOM\x1bOj\x1bOp\x1bOy",
             {C(13), C('*'), C('0'), C('9')}},
        Case{"AltLetters", "\x1bz\x1bM", {X(44), X(50)}},
        Case{"QueryAnswersDropped", "\x1b[>0;95;0c\x1b[=1c\x1b[?2004;1$yk", {C('k')}}),
    [](const auto& info) { return std::string(info.param.name); });

// A byte that cannot belong to the sequence under way ends it; the sequence is dropped
// and the byte is read afresh, so an Escape there is still an Escape.
INSTANTIATE_TEST_SUITE_P(
    BrokenSequence, Decoding,
    ::testing::Values(Case{"UnfinishedPasteStartThenEscape", "\x1b[200~\x1b", {kEscape}},
                      Case{"EscapeInsideParameters", "\x1b[2\x1b", {kEscape}},
                      Case{"EscapeAfterLinuxConsolePrefix", "\x1b[[\x1b", {kEscape}},
                      Case{"EscapeInsideX10MouseReport", "\x1b[M \x1b", {kEscape}},
                      Case{"EscapeAfterSs3", "\x1bO\x1b", {kEscape}},
                      Case{"EscapeAfterIntermediate", "\x1b[1 \x1b", {kEscape}},
                      Case{"EnterInsideParameters", "\x1b[12\r", {C(13)}},
                      Case{"DeleteInsideParameters", "\x1b[5\x7f", {C(8)}},
                      Case{"Utf8InsideParameters", "\x1b[1\xc3\xa9", {C(0x82)}},
                      Case{"ParameterAfterIntermediate", "\x1b[1 2~", {C('2'), C('~')}},
                      Case{"IntermediatesNameNoKey", "\x1b[2 ~\x1b[1$A", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape and a key's byte is Alt with that key, as the PC gives it: an extended key
// (on the US layout, Shift making no difference), a space for Alt+Space, or nothing.
// It is never the Escape key.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, Decoding,
    ::testing::Values(
        Case{"Digits",
             "\x1b"
             "1\x1b"
             "9\x1b"
             "0",
             {X(120), X(128), X(129)}},
        Case{"ShiftedDigits", "\x1b!\x1b@\x1b$\x1b)", {X(120), X(121), X(123), X(129)}},
        Case{"Punctuation",
             "\x1b-\x1b=\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/",
             {X(130), X(131), X(39), X(40), X(41), X(43), X(51), X(52), X(53)}},
        Case{"ShiftedPunctuation",
             "\x1b_x\x1b+\x1b{\x1b}\x1b:\x1b\"\x1b~\x1b|\x1b<\x1b>\x1b?",
             {X(131), X(26), X(27), X(39), X(40), X(41), X(43), X(51), X(52), X(53)}},
        Case{"SpaceIsASpace", "\x1b ", {C(' ')}},
        Case{"EnterTabBackspace", "\x1b\r\x1b\t\x1b\x7f\x1b\b", {X(28), X(165), X(14), X(14)}},
        Case{"ControlCharactersGiveNothing", std::string("\x1b\x01\x1b\n\x1b\x00z", 7), {C('z')}},
        Case{"Utf8CharacterGivesNothing", "\x1b\xc3\xa9z\x1b\xe2\x95\x94y", {C('z'), C('y')}},
        Case{"StrayUtf8ByteGivesNothing", "\x1b\x80z", {C('z')}},
        Case{"SecondOfTwoEscapesStartsAfresh",
             "\x1b\x1b"
             "5",
             {kEscape, X(124)}},
        Case{"AfterABrokenSequence",
             "\x1b[2\x1b"
             "9",
             {X(128)}},
        // The first bytes of a sequence or a string, and then silence.
        Case{"BracketAndShiftOAlone", "\x1b[", {X(26)}}, Case{"ShiftOAlone", "\x1bO", {X(24)}},
        Case{"RightBracketAlone", "\x1b]", {X(27)}}, Case{"ShiftPAlone", "\x1bP", {X(25)}},
        Case{"UnderscoreAlone", "\x1b_", {X(130)}}, Case{"CaretAlone", "\x1b^", {X(125)}},
        Case{"ShiftXAlone", "\x1bX", {X(45)}}),
    [](const auto& info) { return std::string(info.param.name); });

// OSC, DCS, APC, PM and SOS strings (terminal answers, titles, anything pasted) are
// dropped whole; an Escape inside one that is not ST ends it and is read afresh.
INSTANTIATE_TEST_SUITE_P(
    Strings, Decoding,
    ::testing::Values(Case{"OscEndedByBel", "\x1b]0;t\x07", {}},
                      Case{"DcsEndedBySt", "\x1bP1$r\x1b\\", {}},
                      Case{"ApcPmSos", "\x1b_Gi=1;OK\x1b\\\x1b^note\x1b\\\x1bXsos\x07", {}},
                      Case{"Empty", "\x1b]\x07\x1bP\x1b\\", {}},
                      Case{"ColourAnswer", "\x1b]11;rgb:0000/0000/0000\x1b\\", {}},
                      Case{"KeysAroundThem",
                           "a\x1b]0;t\x07"
                           "b\x1bP1$r0m\x1b\\c",
                           {C('a'), C('b'), C('c')}},
                      Case{"Utf8InATitle", "\x1b]2;\xc3\xa9\xe2\x95\x94\x07z", {C('z')}},
                      Case{"LettersAndDigitsInsideAreNoKeys", "\x1b]52;c;QUJDREVG\x07", {}},
                      Case{"EscapeInsideEndsIt", "\x1b]0;title\x1b", {kEscape}},
                      Case{"SequenceInsideEndsIt", "\x1b]0;t\x1b[A", {X(72)}},
                      Case{"AltKeyInsideEndsIt",
                           "\x1bPq\x1b"
                           "1",
                           {X(120)}},
                      Case{"TwoEscapesInside", "\x1bPq\x1b\x1b", {kEscape, kEscape}},
                      Case{"RightBracketThenEscape", "\x1b]\x1b", {kEscape}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second read comes 6 ms after the Escape, within the delay, so the pair is Alt+4. The digits
// 1 to 9 have the codes 120 to 128, hence 123. No Expire is called: the second byte alone has to
// settle the key, and the stamp stays at the 3 ms of the Escape.
TEST(KeyDecoder, AnAltKeyIsSettledAtItsSecondByteAndStampedAtItsFirst) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed("\x1b", 3 * kMs, out);
  decoder.Feed("4", 9 * kMs, out);
  EXPECT_FALSE(decoder.Deadline().has_value()) << "nothing is left to wait for";
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, X(123));
  EXPECT_EQ(out[0].at_ns, 3 * kMs);
}

// What a terminal sends for one key or one answer comes out the same however the
// reads cut it, while its bytes come within the delay.
struct Sent {
  const char* name;
  std::string bytes;
  // Expected as long as no gap between reads reaches the delay. Paused, further down, holds what
  // comes out when one does.
  std::vector<KeyText> keys;
};

void PrintTo(const Sent& s, std::ostream* os) { *os << s.name; }

class SplitAcrossReads : public ::testing::TestWithParam<Sent> {};

// Tries every cut that leaves both reads non-empty, so "\x1b\x1b[A" is cut after its first, second
// and third byte. A fresh decoder for each cut keeps a wrong state from one cut out of the next.
TEST_P(SplitAcrossReads, GivesTheSameKeysAtEveryCut) {
  const Sent& s = GetParam();
  for (std::size_t cut = 1; cut < s.bytes.size(); ++cut) {
    KeyDecoder decoder;
    std::vector<KeyDecoder::Decoded> out;
    decoder.Feed(s.bytes.substr(0, cut), 0, out);
    // Only 1 ms has passed, so this must settle nothing. If it gave up on the "\x1b" of AltDigit
    // here, the '1' in the next read would come out as a plain character and not as X(120).
    decoder.Expire(1 * kMs, out);
    decoder.Feed(s.bytes.substr(cut), 2 * kMs, out);
    decoder.Expire(100 * kMs, out);
    std::vector<KeyText> keys;
    for (const auto& d : out) keys.push_back(d.key);
    EXPECT_EQ(Show(keys), Show(s.keys)) << "cut after byte " << cut << " of " << Hex(s.bytes);
  }
  KeyDecoder decoder;  // one byte a read, 1 ms apart
  std::vector<KeyDecoder::Decoded> out;
  for (std::size_t i = 0; i < s.bytes.size(); ++i) {
    decoder.Feed(s.bytes.substr(i, 1), static_cast<std::int64_t>(i) * kMs, out);
    // Called with the time of the read just made, as a caller might after every read: what that
    // read left waiting has to survive it. The longest entry has 12 bytes, so its last read is at
    // 11 ms.
    decoder.Expire(static_cast<std::int64_t>(i) * kMs, out);
  }
  decoder.Expire(100 * kMs, out);
  std::vector<KeyText> keys;
  for (const auto& d : out) keys.push_back(d.key);
  EXPECT_EQ(Show(keys), Show(s.keys)) << "a byte a read: " << Hex(s.bytes);
}

// EscapeThenUp checks that the second Escape makes the first one a key and still begins the
// arrow's sequence. In RightBracketThenLoneEscape the bytes come close together, so "\x1b]" opens
// a string which the next Escape ends, and one key remains. With a pause after the bracket the
// same bytes give Alt+] as well, as the case of that name in PauseBetweenReads shows.
INSTANTIATE_TEST_SUITE_P(
    AltKeysAndStrings, SplitAcrossReads,
    ::testing::Values(Sent{"AltDigit",
                           "\x1b"
                           "1",
                           {X(120)}},
                      Sent{"AltPeriod", "\x1b.", {X(52)}}, Sent{"AltSpace", "\x1b ", {C(' ')}},
                      Sent{"AltSlash", "\x1b/", {X(53)}}, Sent{"AltEnter", "\x1b\r", {X(28)}},
                      Sent{"AltTab", "\x1b\t", {X(165)}}, Sent{"OscTitle", "\x1b]0;t\x07", {}},
                      Sent{"DcsAnswer", "\x1bP1$r\x1b\\", {}},
                      Sent{"ApcThenKey", "\x1b_Gi=1;OK\x1b\\q", {C('q')}},
                      Sent{"TwoEscapes", "\x1b\x1b", {kEscape, kEscape}},
                      Sent{"EscapeThenUp", "\x1b\x1b[A", {kEscape, X(72)}},
                      Sent{"RightBracketThenLoneEscape", "\x1b]\x1b", {kEscape}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the delay passes between two reads, what came before it is settled on its own.
struct Paused {
  const char* name;
  // The bytes of the read before the pause and of the one after it. The first must leave something
  // waiting, since the test asserts a deadline after it.
  std::string before, after;
  std::vector<KeyText> keys;
};

void PrintTo(const Paused& p, std::ostream* os) { *os << p.name; }

class PauseBetweenReads : public ::testing::TestWithParam<Paused> {};

// The first read is at 0 and is expired at exactly the delay; the second comes at 200 ms. The two
// must therefore decode independently, whatever sequence their bytes would form together.
TEST_P(PauseBetweenReads, SettlesWhatCameBefore) {
  const Paused& p = GetParam();
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed(p.before, 0, out);
  // An ASSERT, because the next line dereferences the deadline, which is undefined for an empty
  // optional.
  ASSERT_TRUE(decoder.Deadline().has_value()) << "nothing waited after " << Hex(p.before);
  EXPECT_LE(*decoder.Deadline(), KeyDecoder::kEscapeDelayNs);
  // Exactly the delay, not later: a deadline counts as reached at its own time.
  decoder.Expire(KeyDecoder::kEscapeDelayNs, out);
  EXPECT_FALSE(decoder.Deadline().has_value()) << "still waiting after the delay";
  decoder.Feed(p.after, 200 * kMs, out);
  decoder.Expire(300 * kMs, out);
  std::vector<KeyText> keys;
  for (const auto& d : out) keys.push_back(d.key);
  EXPECT_EQ(Show(keys), Show(p.keys)) << Hex(p.before) << "| pause |" << Hex(p.after);
}

// How much has come before the pause decides the result. "\x1b]" alone can still be Alt+] and
// gives X(27), but "\x1b]0;t" can only be a string cut short and gives nothing. In
// EscapeInsideAStringThenPause the Escape might have begun the string's terminator; after the
// pause it is the Escape key, and the backslash is an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    AltKeysAndStrings, PauseBetweenReads,
    ::testing::Values(
        // A real Escape just before a key or a sequence still counts.
        Paused{"EscapeThenDigit", "\x1b", "1", {kEscape, C('1')}},
        Paused{"EscapeThenUp", "\x1b", "\x1b[A", {kEscape, X(72)}},
        Paused{"EscapeThenString", "\x1b", "\x1b]0;t\x07", {kEscape}},
        // Alt+] and Alt+Shift+P send what starts an OSC or DCS string.
        Paused{"RightBracketThenLoneEscape", "\x1b]", "\x1b", {X(27), kEscape}},
        Paused{"ShiftPThenLoneEscape", "\x1bP", "\x1b", {X(25), kEscape}},
        Paused{"EscapeThenRightBracketAndEscape", "\x1b", "]\x1b", {kEscape, C(']'), kEscape}},
        // A string whose bytes stop is dropped; it does not swallow what follows.
        Paused{"StringCutShortThenLoneEscape", "\x1b]0;t", "\x1b", {kEscape}},
        Paused{"StringCutShortThenKey", "\x1bP1$", "r", {C('r')}},
        Paused{"EscapeInsideAStringThenPause", "\x1bP1$r\x1b", "\\", {kEscape, C('\\')}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each read moves the deadline on, so a long answer that arrives in pieces is not cut off while
// its bytes keep coming.
TEST(KeyDecoder, AStringWaitsForTheDelayAfterItsLastByteOnly) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed("\x1b]0;", 0, out);
  EXPECT_EQ(*decoder.Deadline(), KeyDecoder::kEscapeDelayNs);
  decoder.Feed("ti", 20 * kMs, out);
  EXPECT_EQ(*decoder.Deadline(), 20 * kMs + KeyDecoder::kEscapeDelayNs);
  // This is 40 ms after the string began but only 20 ms after its last byte, so it must not end
  // it. If it did, the "tle" of the next read would come out as three keys.
  decoder.Expire(40 * kMs, out);
  decoder.Feed("tle\x07", 40 * kMs, out);
  EXPECT_FALSE(decoder.Deadline().has_value());
  // The lambda after << runs only if the expectation fails, to list the keys that should not be
  // there.
  EXPECT_TRUE(out.empty()) << Show([&] {
    std::vector<KeyText> keys;
    for (const auto& d : out) keys.push_back(d.key);
    return keys;
  }());
}

// An unended string of kLongestString dashes after its two opening bytes must have reached the
// limit by its last byte, with none of the dashes given as a key. The 'q' is then read without any
// Expire, which shows that the decoder is no longer inside the string.
TEST(KeyDecoder, AStringLongerThanTheLimitIsDroppedThere) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed("\x1b]" + std::string(KeyDecoder::kLongestString, '-'), 0, out);
  EXPECT_FALSE(decoder.Deadline().has_value()) << "an endless string holds the decoder";
  EXPECT_TRUE(out.empty());
  decoder.Feed("q", 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, C('q'));
}

// Only the shortest form of a Unicode scalar value is a character. Each case ends in 'z'
// to show that the bytes after a rejected form are read as they should be.
INSTANTIATE_TEST_SUITE_P(
    MalformedUtf8, Decoding,
    ::testing::Values(
        Case{"OverlongEscapeTwoBytes", "\xc0\x9bz", {C('z')}},
        Case{"OverlongEscapeThreeBytes", "\xe0\x80\x9bz", {C('z')}},
        Case{"OverlongEscapeFourBytes", "\xf0\x80\x80\x9bz", {C('z')}},
        Case{"OverlongLetter", "\xc1\x81z", {C('z')}},
        Case{"OverlongDelete", "\xc1\xbfz", {C('z')}},
        Case{"OverlongEAcuteThreeBytes", "\xe0\x83\xa9z", {C('z')}},
        Case{"OverlongBoxCornerFourBytes", "\xf0\x82\x95\x94z", {C('z')}},
        Case{"SurrogateLow", "\xed\xa0\x80z", {C('z')}},
        Case{"SurrogateHigh", "\xed\xbf\xbfz", {C('z')}},
        Case{"AboveU10FFFF", "\xf4\x90\x80\x80z", {C('z')}},
        Case{"LeadF5", "\xf5\x80\x80\x80z", {C('z')}},
        Case{"LeadsF8ToFF", "\xf8\x88\x80\x80\x80\xfc\xfe\xffz", {C('z')}},
        Case{"StrayContinuation", "\x80\xbfz", {C('z')}},
        Case{"BrokenCharacterThenAGoodOne", "\xe2\x95\xc3\xa9", {C(0x82)}},
        Case{"SmallestValuesInCodePage437", "\xc2\xa0\xe2\x82\xa7", {C(0xFF), C(0x9E)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A parameter too large for an int saturates; before, 4294967298 wrapped round to 2.
INSTANTIATE_TEST_SUITE_P(
    HugeParameter, Decoding,
    ::testing::Values(Case{"WrapsToInsert", "\x1b[4294967298~", {}},
                      Case{"WrapsToDelete", "\x1b[4294967299;5~", {}},
                      Case{"ThirtyTwoDigits", "\x1b[" + std::string(32, '9') + "~q", {C('q')}},
                      Case{"HugeModifierKeepsTheKey", "\x1b[1;99999999999999999999A", {X(72)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one Escape that turns out to begin an arrow and one that stays alone.
TEST(KeyDecoder, EscapeWaitsForTheDelayAndASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed("\x1b", 0, out);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), KeyDecoder::kEscapeDelayNs);
  // One nanosecond before the deadline is still too early. The reads that follow carry earlier
  // times, 5 and 6 ms, so an Expire that settles nothing must not change how they are decoded.
  decoder.Expire(KeyDecoder::kEscapeDelayNs - 1, out);
  EXPECT_TRUE(out.empty()) << "too early to tell";
  decoder.Feed("[", 5 * kMs, out);
  decoder.Feed("A", 6 * kMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, X(72)) << "an Up arrow never reaches the show as Escape and 'A'";
  // The key carries the time of its first byte, not the 6 ms at which the 'A' completed it.
  EXPECT_EQ(out[0].at_ns, 0);
  EXPECT_FALSE(decoder.Deadline().has_value());

  decoder.Feed("\x1b", 50 * kMs, out);
  decoder.Expire(50 * kMs + KeyDecoder::kEscapeDelayNs, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].key, kEscape);
  // Stamped when the Escape was read, not when the delay ran out and it was settled, so waiting
  // does not shift a key's time.
  EXPECT_EQ(out[1].at_ns, 50 * kMs);
}

// No end marker is ever sent here. A decoder that took the start marker as the beginning of a
// paste mode could hold back the 'x' or the Escape; both must arrive as ordinary keys.
TEST(KeyDecoder, PasteStartIsAnUnknownSequenceAndEscapeStillWorksAfterIt) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed("\x1b[200~", 0, out);
  EXPECT_FALSE(decoder.Deadline().has_value()) << "the marker is complete: nothing waits";
  decoder.Feed("x", 1 * kMs, out);
  decoder.Feed("\x1b", 1000 * kMs, out);
  decoder.Expire(1000 * kMs + KeyDecoder::kEscapeDelayNs, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, C('x'));
  EXPECT_EQ(out[1].key, kEscape);
}

// Whatever waits, a sequence, a character or a lone Escape, is settled at its deadline,
// and the decoder then reads keys again.
TEST(KeyDecoder, EveryUnfinishedStateEndsAtItsDeadline) {
  // Each entry stops where more bytes could still complete something. In "\x1b\x1b" it is the
  // second Escape that waits, and in "\x1b[2\x1b[200" the second sequence, the first having been
  // broken off. The UTF-8 entries are prefixes that are still valid: ed 9f, for one, is the last
  // second byte before the surrogates.
  const std::vector<std::string> unfinished = {
      "\x1b",     "\x1b[",        "\x1b[1;5", "\x1b[1 ",      "\x1b[<0;12",     "\x1bO",
      "\x1bO1;",  "\x1b[[",       "\x1b[M",   "\x1b[M !",     "\x1b\x1b",       "\xc2",
      "\xe0\xa0", "\xed\x9f",     "\xf0\x90", "\xf4\x8f\xbf", "\x1b[2\x1b[200", "\x1b]",
      "\x1b]0;t", "\x1bP1$r\x1b", "\x1b_",    "\x1b^",        "\x1bX",
  };
  for (const std::string& bytes : unfinished) {
    KeyDecoder decoder;
    std::vector<KeyDecoder::Decoded> out;
    // Read at 7 ms and not at 0, so that a deadline counted from zero instead of from the read
    // would be noticed.
    decoder.Feed(bytes, 7 * kMs, out);
    ASSERT_TRUE(decoder.Deadline().has_value()) << "nothing waits after " << Hex(bytes);
    EXPECT_EQ(*decoder.Deadline(), 7 * kMs + KeyDecoder::kEscapeDelayNs);
    decoder.Expire(*decoder.Deadline() - 1, out);
    EXPECT_TRUE(decoder.Deadline().has_value()) << "settled too early: " << Hex(bytes);
    decoder.Expire(*decoder.Deadline(), out);
    EXPECT_FALSE(decoder.Deadline().has_value()) << "still waiting: " << Hex(bytes);
    // Settling may have given keys of its own, such as Escape for "\x1b" or Alt+[ for "\x1b[".
    // They are removed so that the check below counts only what the 'a' gives.
    out.clear();
    decoder.Feed("a", 100 * kMs, out);
    ASSERT_EQ(out.size(), 1u) << Hex(bytes);
    EXPECT_EQ(out[0].key, C('a')) << Hex(bytes);
  }
}

// The lead and second byte of a form that cannot be shortest, a surrogate or above
// U+10FFFF are rejected at once: nothing waits for the rest of them.
TEST(KeyDecoder, Utf8PrefixesThatCannotBeValidAreNotWaitedFor) {
  // Several entries lie one step beyond a prefix that waits in the test above. After e0 9f the
  // largest value is U+07FF, which fits in two bytes; ed a0 begins at U+D800, the first surrogate;
  // f0 8f reaches only U+FFFF, which fits in three; f4 90 begins at U+110000, above the last code
  // point.
  for (const std::string bytes :
       {"\xc0", "\xc1", "\xe0\x9f", "\xed\xa0", "\xf0\x8f", "\xf4\x90", "\xf5", "\xff", "\x80"}) {
    KeyDecoder decoder;
    std::vector<KeyDecoder::Decoded> out;
    decoder.Feed(bytes, 0, out);
    // No Expire has been called, so it is Feed itself that must have rejected the bytes.
    EXPECT_FALSE(decoder.Deadline().has_value()) << "waiting after " << Hex(bytes);
    EXPECT_TRUE(out.empty()) << Hex(bytes);
  }
}

// Once the sequence is given up at its limit, the digits left over may be read as ordinary keys,
// so the test does not fix the number of keys, only the last two and an upper bound.
TEST(KeyDecoder, ASequenceLongerThanTheLimitIsDroppedThere) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::Decoded> out;
  decoder.Feed("\x1b[" + std::string(1000, '1'), 0, out);
  EXPECT_FALSE(decoder.Deadline().has_value()) << "a flood of parameters holds the decoder";
  // If the sequence were still open, the 'x' would be its final byte and vanish with it. Coming
  // out as a key, it shows that the sequence had ended before.
  decoder.Feed("x\x1b", 0, out);
  decoder.Expire(100 * kMs, out);
  // An ASSERT, since with fewer than two keys the index size() - 2 below would wrap round.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2].key, C('x'));
  EXPECT_EQ(out.back().key, kEscape);
  // The 2 stands for the 'x' and the Escape, so fewer than 1000 - kLongestSequence of the digits
  // may come out as keys. More would mean that digits already taken into the sequence were given
  // back as input.
  EXPECT_LT(out.size(), 1000u - KeyDecoder::kLongestSequence + 2) << "the sequence's start leaked";
}

}  // namespace
}  // namespace dnasaver
