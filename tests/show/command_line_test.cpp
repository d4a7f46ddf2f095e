// The command line: the program's own options, and the screensaver framework's
// standard ones, which every program it starts must take (an option refused there
// leaves the framework's window blank).
#include "show/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dnasaver {
namespace {

// Turns plain words into an argc and argv pair, the form ReadCommandLine takes. The storage is
// static because the result's `other` is a bare pointer; the next call overwrites that storage, so
// a result must be used up before Read runs again.
CommandLine Read(std::vector<std::string> words) {
  static std::vector<std::string> kept;  // argv's words live as long as the result
  kept = std::move(words);
  // The program name takes the argv[0] place. It goes in before any pointer is collected, since
  // inserting moves the strings and would leave earlier pointers stale.
  kept.insert(kept.begin(), "dnasaver");
  static std::vector<char*> argv;
  argv.clear();
  for (std::string& word : kept) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The count comes from `kept`, not `argv`, so the closing null is not counted: for one word,
  // argc is 2 while `argv` holds 3 pointers.
  return ReadCommandLine(static_cast<int>(kept.size()), argv.data());
}

// Flattens a result into one string that a table row can state. Fields still at their defaults are
// left out, and the order is fixed here, not taken from the words: "-fps --show A" reads back as
// "show A fps".
std::string Described(const CommandLine& line) {
  std::string text;
  if (line.show_letter != 0) text += std::string(" show ") + line.show_letter;
  if (line.window) text += " window";
  if (line.full_screen) text += " fullscreen";
  if (line.root) text += " root";
  // Ids print in decimal, so 0x400007 is expected as 4194311.
  if (line.window_id != 0) text += " id " + std::to_string(line.window_id);
  if (line.fps) text += " fps";
  if (!line.display.empty()) text += " display " + line.display;
  if (line.other != nullptr) text += std::string(" other '") + line.other + "'";
  if (!line.error.empty()) text += " error: " + line.error;
  // Every piece starts with a space, so the first character is dropped; substr(1) on an empty
  // string would throw, hence the check.
  return text.empty() ? "" : text.substr(1);
}

TEST(CommandLine, TakesTheFrameworksStandardOptions) {
  struct Case {
    std::vector<std::string> words;
    const char* expected;
  };
  // An empty expectation means the words were accepted and none of the described fields changed.
  // Of -fps and -no-fps the later one wins. When a value is missing, `other` is the option itself;
  // when the value is an empty word, it is that empty word.
  const Case cases[] = {
      {{}, ""},
      {{"-fps"}, "fps"},
      {{"--fps"}, "fps"},
      {{"-fps", "-no-fps"}, ""},
      {{"--no-fps", "-fps"}, "fps"},
      {{"-no-fps"}, ""},
      {{"-mono"}, ""},
      {{"--mono"}, ""},
      {{"-install"}, ""},
      {{"--install"}, ""},
      {{"-visual", "default"}, ""},
      {{"-visual", "0x21"}, ""},
      {{"--visual=TrueColor"}, ""},
      {{"-visual"}, "other '-visual' error: -visual takes a visual's class or id"},
      {{"-visual", ""}, "other '' error: -visual takes a visual's class or id"},
      {{"-visual="}, "other '-visual=' error: -visual takes a visual's class or id"},
      {{"-display", ":7"}, "display :7"},
      {{"--display", "host:0.1"}, "display host:0.1"},
      {{"-display=:3"}, "display :3"},
      {{"-display"}, "other '-display' error: -display takes the name of an X display"},
      {{"-display", ""}, "other '' error: -display takes the name of an X display"},
      {{"--display="}, "other '--display=' error: -display takes the name of an X display"},
      // As the framework writes a saver's line: the options before and after its own.
      {{"-root", "-fps", "-install", "-visual", "default", "-mono", "-display", ":0"},
       "root fps display :0"},
      {{"-window-id", "0x400007", "-fps", "--show", "A"}, "show A id 4194311 fps"},
      {{"-fps", "--window"}, "window fps"},
      // Near misses stop the reading, for the usage text.
      {{"-fpss"}, "other '-fpss'"},
      {{"-fps=1"}, "other '-fps=1'"},
      {{"-nofps"}, "other '-nofps'"},
      {{"-visuals", "x"}, "other '-visuals'"},
      {{"-fps", "--bogus", "-fps"}, "fps other '--bogus'"},
      {{"--help", "-fps"}, "other '--help'"},
      {{"-mono", "--version"}, "other '--version'"},
  };
  for (const Case& c : cases) {
    std::string words;
    // Quotes keep an empty word visible in the failure message.
    for (const std::string& word : c.words) words += " '" + word + "'";
    EXPECT_EQ(Described(Read(c.words)), c.expected) << "words:" << words;
  }
}

TEST(CommandLine, KeepsTheProgramsOwnOptions) {
  struct Case {
    std::vector<std::string> words;
    const char* expected;
  };
  // A lower-case letter is stored as a capital. Window ids may be decimal or 0x hex, but a leading
  // zero as in 010 is refused. A single dash works for -window, -root and -window-id, yet not for
  // -show.
  const Case cases[] = {
      {{"--show", "c"}, "show C"},
      {{"--show=E"}, "show E"},
      {{"--show", "G"}, "other 'G' error: --show takes one letter from A to F"},
      {{"--show", "A", "B"}, "show A other 'A' error: --show takes one letter from A to F"},
      {{"--show"}, "other '--show' error: --show takes one letter from A to F"},
      {{"--window", "--fullscreen"}, "window fullscreen"},
      {{"-window"}, "window"},
      {{"--root"}, "root"},
      {{"-root"}, "root"},
      {{"--window-id", "12"}, "id 12"},
      {{"--window-id=0x1FFFFFFF"}, "id 536870911"},
      {{"-window-id", "010"}, "other '010' error: --window-id takes an X window id"},
      {{"--window-id"}, "other '--window-id' error: --window-id takes an X window id"},
      {{"-h"}, "other '-h'"},
      {{"-show", "A"}, "other '-show'"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += " '" + word + "'";
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(Described(Read(c.words)), c.expected) << "words:" << words;
  }
}

}  // namespace
}  // namespace dnasaver
