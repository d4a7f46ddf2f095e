#include "console/web/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "console/frame_clock.h"
#include "console/saver_rule.h"
#include "console/vga/built_in_font.h"
#include "console/web/web_keys.h"
#include "console/web/web_picture.h"
#include "console/web/web_speaker.h"
#include "show/intro_menu.h"

// The page's side (page.js).
// Each run is an instance of its own: the page takes the picture from this one's memory.
EM_JS(void, dnasaver_show_frame, (const std::uint8_t* rgba, int x, int y, int width, int height),
      { DnaPage.showFrame(HEAPU8, rgba, x, y, width, height); });
EM_JS(void, dnasaver_wait, (double ms, int wake_on_key), {
  Asyncify.handleSleep(function(wakeUp) { DnaPage.sleep(ms, wake_on_key, wakeUp); });
});
EM_JS(int, dnasaver_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(int, dnasaver_take_return, (), { return DnaPage.takeReturn(); });
EM_JS(void, dnasaver_ended, (const char* message), { DnaPage.ended(UTF8ToString(message)); });
EM_JS(int, dnasaver_show_param, (), { return DnaPage.showParam(); });
EM_JS(void, dnasaver_menu_shown, (int shown), { DnaPage.menuShown(shown !== 0); });

namespace dnasaver {

namespace {

struct PageKey {
  KeyText key;
  std::int64_t at_ns;
};
// Keys arrive from the page's event handlers, which run while the show waits.
std::vector<PageKey> g_page_keys;
char g_key_name[64];

void PushPageKey(KeyText key) { g_page_keys.push_back({key, RealTimeConsole::NowNs()}); }

// ?saver: the desktop's rule of what ends a saver, fed what the page sees.
SaverRule g_saver;
bool g_saver_ended = false;

// The console of this run, for the page's questions about the screen.
const Screen* g_screen = nullptr;

// Whether the screen holds the menu's six entries as the menu draws them.
bool ShowsMenu(const Screen& screen) {
  for (const MenuEntry& entry : MenuEntries) {
    for (std::size_t i = 0; i < entry.text.size(); ++i) {
      if (screen.At(entry.row, 3 + static_cast<int>(i)).character != static_cast<unsigned char>(entry.text[i]))
        return false;
    }
  }
  return true;
}

constexpr std::int64_t kHiddenWakeNs = 1'000'000'000;  // a hidden tab wakes at most this often
constexpr std::int64_t kSoundWakeNs = 20'000'000;      // while tones are being handed over

}  // namespace

extern "C" {
// The page writes a keydown's `key` here, then calls dnasaver_key_down.
EMSCRIPTEN_KEEPALIVE char* dnasaver_key_name() { return g_key_name; }
// Whether the show takes the key: only then does the page keep it from the browser.
EMSCRIPTEN_KEEPALIVE int dnasaver_key_down(unsigned modifiers) {
  g_key_name[sizeof g_key_name - 1] = '\0';
  const auto key = KeyFromBrowser(g_key_name, modifiers);
  if (!key) return 0;
  PushPageKey(*key);
  return 1;
}
// The buttons under the picture: a character, as its key gives it.
EMSCRIPTEN_KEEPALIVE void dnasaver_button(int character) {
  PushPageKey(KeyText::Char(static_cast<unsigned char>(character)));
}
// ?saver: an event the page saw, by the page's number for its kind (x and y for a
// motion, in CSS pixels); whether the saver ends on it. The show then ends as at
// Escape, at its next look at the keys.
EMSCRIPTEN_KEEPALIVE int dnasaver_saver_event(int kind, int x, int y) {
  constexpr SaverEvent::Kind kKinds[] = {SaverEvent::Kind::kKey,         SaverEvent::Kind::kButton,
                                         SaverEvent::Kind::kTouch,       SaverEvent::Kind::kMotion,
                                         SaverEvent::Kind::kWindowShown, SaverEvent::Kind::kFocusGained,
                                         SaverEvent::Kind::kFocusLost};
  if (kind < 0 || kind >= static_cast<int>(std::size(kKinds))) return g_saver_ended ? 1 : 0;
  SaverEvent event;
  event.kind = kKinds[kind];
  event.x = x;
  event.y = y;
  g_saver_ended = g_saver.Ends(event);
  return g_saver_ended ? 1 : 0;
}
// The key of the menu entry drawn at a cell (row and column from 1), while the screen
// shows the menu; 0 anywhere else.
EMSCRIPTEN_KEEPALIVE int dnasaver_menu_key_at(int row, int column) {
  if (g_screen == nullptr || !ShowsMenu(*g_screen)) return 0;
  for (const MenuEntry& entry : MenuEntries) {
    if (row == entry.row && column >= 3 && column < 3 + static_cast<int>(entry.text.size())) return entry.key;
  }
  return 0;
}
}

struct WebConsole::Impl {
  WebPicture picture{BuiltInFont()};
  FrameClock frames;
  bool clock_started = false;
  std::int64_t last_wake_ns = 0;
  bool menu_shown = false;
};

// The blank screen is drawn at once: the canvas starts out black as it is.
WebConsole::WebConsole() : impl_(std::make_unique<Impl>()) {
  impl_->picture.Update(screen(), BlinkPhase::kOn);
  g_screen = &screen();
}

WebConsole::~WebConsole() {
  if (g_screen == &screen()) g_screen = nullptr;
}

// The clock starts as the show first reads it, for the clock of the day that seeds
// its generator: the browser compiles the program's functions as they are first
// called, and on a busy machine that alone can take a tick. Starting it once and
// reading it compiles what the reading needs; the second start is the one kept.
void WebConsole::StartClockOnce() {
  if (impl_->clock_started) return;
  impl_->clock_started = true;
  StartClock();
  (void)RealTimeConsole::CurrentTick();
  StartClock();
  impl_->last_wake_ns = StartNs();
}

std::int64_t WebConsole::CurrentTick() {
  StartClockOnce();
  return RealTimeConsole::CurrentTick();
}

void WebConsole::ReadInput() {
  if (g_saver_ended) {
    CloseSpeaker();
    throw ProgramEnd{0};
  }
  for (const PageKey& key : g_page_keys) {
    keys().Push(key.key);
    KeyRead(key.at_ns);
  }
  g_page_keys.clear();
}

void WebConsole::Render(std::int64_t now) {
  const std::int64_t since = now - StartNs();
  const BlinkPhase phase = BlinkPhaseAt(since);
  const PixelRect changed = impl_->picture.Update(screen(), phase);
  if (changed.empty()) return;
  dnasaver_show_frame(impl_->picture.Rgba(), changed.x, changed.y, changed.width, changed.height);
  // The page names what the picture shows: it is told when the menu comes and goes.
  const bool menu = ShowsMenu(screen());
  if (menu != impl_->menu_shown) {
    impl_->menu_shown = menu;
    dnasaver_menu_shown(menu ? 1 : 0);
  }
}

void WebConsole::CheckReturn() {
  if (dnasaver_take_return() == 0) return;
  // Back from a hidden tab: the flat-out shows keep their pace from where they stand.
  if (pacer().Paced()) pacer().SetPace(NowNs(), WorkDone(), pacer().UnitsPerSecond());
}

void WebConsole::WaitUntil(std::int64_t deadline_ns) {
  Impl& m = *impl_;
  StartClockOnce();
  for (;;) {
    CheckReturn();
    const bool hidden = dnasaver_hidden() != 0;
    if (!hidden) Render(NowNs());
    OpenSpeakerIfAsked();
    WebSpeaker* speaker = WebSpeaker::Current();
    const bool sounding = speaker != nullptr && speaker->Feed(hidden);
    const std::int64_t now = NowNs();
    // A hidden tab sleeps on past its deadline until a second since it last woke.
    const std::int64_t earliest = hidden ? m.last_wake_ns + kHiddenWakeNs : 0;
    if (WaitOver(now, deadline_ns) && now >= earliest) break;
    std::int64_t until = deadline_ns;
    if (!hidden) {
      if (m.picture.HasVisibleBlink()) {
        until = std::min(until, StartNs() + NextBlinkPhaseNs(now - StartNs()));
      }
      if (sounding) until = std::min(until, now + kSoundWakeNs);
    }
    until = std::max(until, earliest);
    double ms = -1;  // until a key, or the tab's return
    if (until != kForever) ms = static_cast<double>(std::max<std::int64_t>(until - now, 0)) / 1e6;
    // Every key wakes it: WaitOver then says whether that key ends the wait.
    dnasaver_wait(ms, 1);
    m.last_wake_ns = NowNs();
    ReadInput();
  }
}

// Between waits, a frame shows the screen as it stands at the operation where it
// falls due. Work that has kept the page busy for a frame's time since it last woke
// then yields once, so that the page can draw the frame and take keys; a shorter
// stretch is over before the browser could show it anyway.
void WebConsole::LookAtClock() {
  Impl& m = *impl_;
  StartClockOnce();
  // A paced show's frames come when it has caught up (WaitForFrameOrKey).
  if (pacer().Paced()) return;
  const std::int64_t now = NowNs();
  if (!m.frames.Due(now)) return;
  const bool hidden = dnasaver_hidden() != 0;
  if (!hidden) Render(now);
  if (now - m.last_wake_ns < (hidden ? kHiddenWakeNs : kFrameNs)) return;
  dnasaver_wait(0, 0);
  m.last_wake_ns = NowNs();
  ReadInput();
}

void WebConsole::Finish(const std::string& message) {
  CloseSpeaker();
  Render(NowNs());
  dnasaver_ended(message.c_str());
}

char ShowLetterFromPage() { return static_cast<char>(dnasaver_show_param()); }

}  // namespace dnasaver
