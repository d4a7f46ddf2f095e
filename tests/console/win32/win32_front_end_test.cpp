// The Windows front end's own parts: its command line, its settings in the
// registry and the timer its waits are made of. Run under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "console/monotonic_clock.h"
#include "console/win32/frame_timer.h"
#include "console/win32/saver_arguments.h"
#include "console/win32/saver_settings.h"

namespace dnasaver {
namespace {

using Mode = SaverArguments::Mode;

TEST(SaverArguments, WindowsWaysOfWritingEachOptionMeanTheSame) {
  // For the usage rows the loop below compares the mode alone, so their window of 0 is only a
  // filler.
  struct Case {
    std::vector<std::string> arguments;
    Mode mode;
    std::uint64_t window;
  };
  // A window number may follow its option as the next argument, after a colon or, for /p,
  // directly. 18446744073709551615 is the largest value 64 bits hold and is accepted; one more
  // would overflow and gives the usage. A preview needs a window other than 0, while settings
  // without a number report 0.
  const Case cases[] = {
      {{}, Mode::kSettings, 0},
      {{"/c"}, Mode::kSettings, 0},
      {{"/C:4242"}, Mode::kSettings, 4242},
      {{"-c", "4242"}, Mode::kSettings, 4242},
      {{"/s"}, Mode::kSaver, 0},
      {{"/S"}, Mode::kSaver, 0},
      {{"-s"}, Mode::kSaver, 0},
      {{"/p", "1234"}, Mode::kPreview, 1234},
      {{"/P:1234"}, Mode::kPreview, 1234},
      {{"-p", "1234"}, Mode::kPreview, 1234},
      {{"/p1234"}, Mode::kPreview, 1234},
      {{"/p", "18446744073709551615"}, Mode::kPreview, 18446744073709551615u},
      {{"/a"}, Mode::kIgnored, 0},
      {{"/a", "1234"}, Mode::kIgnored, 0},
      {{"/w"}, Mode::kWindow, 0},
      {{"/W"}, Mode::kWindow, 0},
      // Anything else is the usage.
      {{"/p"}, Mode::kUsage, 0},
      {{"/p", "0"}, Mode::kUsage, 0},
      {{"/p", "12x"}, Mode::kUsage, 0},
      {{"/p", "18446744073709551616"}, Mode::kUsage, 0},
      {{"/p", "-5"}, Mode::kUsage, 0},
      {{"/p:"}, Mode::kUsage, 0},
      {{"/c", "abc"}, Mode::kUsage, 0},
      {{"/s", "extra"}, Mode::kUsage, 0},
      {{"/s:5"}, Mode::kUsage, 0},
      {{"/save"}, Mode::kUsage, 0},
      {{"/x"}, Mode::kUsage, 0},
      {{"s"}, Mode::kUsage, 0},
      {{"/"}, Mode::kUsage, 0},
      {{"--show"}, Mode::kUsage, 0},
      {{"/p", "1234", "more"}, Mode::kUsage, 0},
  };
  for (const Case& c : cases) {
    std::string written;
    for (const std::string& argument : c.arguments) written += argument + " ";
    const SaverArguments parsed = ParseSaverArguments(c.arguments);
    EXPECT_EQ(parsed.mode, c.mode) << written;
    if (c.mode != Mode::kUsage) {
      EXPECT_EQ(parsed.window, c.window) << written;
    }
  }
}

// A key of the test's own, so that the user's settings are never touched.
class SaverSettingsTest : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"Software\\dnasaver-test";
  // Cleared before each test as well as after, since a run cut short leaves its values behind. The
  // result is ignored because the key is usually not there.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  // Writes a raw value without going through SaveSaverSettings, so a test can store a wrong type
  // or text. The size is in bytes and, for a string, includes the terminator. A failed assertion
  // here leaves only this helper, not the test that called it.
  void Put(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
};

TEST_F(SaverSettingsTest, NoneKeptMeansShowFWithTones) {
  EXPECT_EQ(LoadSaverSettings(kKey), (SaverSettings{'F', true}));
}

TEST_F(SaverSettingsTest, WhatIsSavedIsReadBack) {
  // The key is not cleared between rounds, so each save must replace both values of the one
  // before. No pair equals the defaults, F with tones, so a load that found nothing would fail.
  for (const SaverSettings settings :
       {SaverSettings{'D', false}, SaverSettings{'A', true}, SaverSettings{'C', false}}) {
    ASSERT_TRUE(SaveSaverSettings(settings, kKey));
    EXPECT_EQ(LoadSaverSettings(kKey), settings) << settings.show;
  }
}

TEST_F(SaverSettingsTest, ValuesThatAreNoSettingGiveTheDefaults) {
  const wchar_t lower[] = L"b";
  Put(L"Show", REG_SZ, lower, sizeof lower);
  DWORD off = 0;
  Put(L"Tones", REG_DWORD, &off, sizeof off);
  EXPECT_EQ(LoadSaverSettings(kKey), (SaverSettings{'B', false})) << "a letter in lower case";
  // One letter past F, two letters, no letter and a digit: each gives the default show. Tones
  // still holds the 0 stored above and is not looked at here.
  for (const wchar_t* show : {L"G", L"AB", L"", L"1"}) {
    Put(L"Show", REG_SZ, show, static_cast<DWORD>((wcslen(show) + 1) * sizeof(wchar_t)));
    EXPECT_EQ(LoadSaverSettings(kKey).show, 'F');
  }
  const DWORD two = 2;
  Put(L"Tones", REG_DWORD, &two, sizeof two);
  EXPECT_TRUE(LoadSaverSettings(kKey).tones);
  // The character and its terminator take 4 bytes, as many as a DWORD, so only the type tells this
  // value from a number.
  Put(L"Tones", REG_SZ, L"0", 4);
  EXPECT_TRUE(LoadSaverSettings(kKey).tones) << "a string where a number belongs";
}

TEST(FrameTimer, AWaitEndsAtItsDeadlineNeverBefore) {
  FrameTimer timer;
  MSG message;
  // Empties the thread's queue first, as a message already waiting would end the wait early and
  // return true.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  // A deadline already past, one that is now, and three ahead, the longest 40 ms.
  for (const std::int64_t wait_ns : {-1'000'000LL, 0LL, 2'000'000LL, 16'666'667LL, 40'000'000LL}) {
    const std::int64_t start = MonotonicNs();
    EXPECT_FALSE(timer.WaitForMessages(start + wait_ns)) << wait_ns;
    const std::int64_t waited = MonotonicNs() - start;
    EXPECT_GE(waited, wait_ns);
    // A past deadline counts as 0, so -1 ms is allowed the same half second of delay as 0.
    EXPECT_LT(waited, std::max<std::int64_t>(wait_ns, 0) + 500'000'000) << wait_ns;
  }
}

TEST(FrameTimer, AMessageEndsTheWaitEarly) {
  FrameTimer timer;
  // A message-only window is never shown; it belongs to this thread, so what is posted to it lands
  // in the queue the timer watches.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  PostMessageW(window, WM_USER, 0, 0);
  const std::int64_t start = MonotonicNs();
  EXPECT_TRUE(timer.WaitForMessages(start + 5'000'000'000LL));
  EXPECT_LT(MonotonicNs() - start, 2'000'000'000LL);
  // The wait leaves the message in the queue. It is taken out here so that the next wait can end
  // only for the one posted after it.
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
  // With no deadline, a message alone ends it.
  PostMessageW(window, WM_USER, 0, 0);
  EXPECT_TRUE(timer.WaitForMessages(kForever));
  DestroyWindow(window);
}

}  // namespace
}  // namespace dnasaver
