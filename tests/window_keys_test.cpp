// The window host's keyboard mapping and window size, tested without a display.
#ifdef CANAL_HAVE_WINDOW

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/window_host.h"
#include "platform/host/window_host_keys.h"

namespace {

using platform::KeyModifiers;
using platform::map_key_press;
using platform::map_typed_text;
using Codes = std::vector<std::uint8_t>;

// Num Lock counts as on in the ordinary case, because the keypad depends on it: keypad 8 with
// these modifiers delivers no codes here and is left to arrive as text, while with kNumLockOff it
// delivers 0, 0x48.
constexpr KeyModifiers kNone{.num_lock = true};
constexpr KeyModifiers kCtrl{.ctrl = true, .num_lock = true};
constexpr KeyModifiers kAlt{.alt = true, .num_lock = true};
// Nothing is set, so it differs from kNone only in Num Lock. The letter row that uses it shows
// that the lock changes the keypad and not the letters.
constexpr KeyModifiers kNumLockOff{};

// One press and the codes expected from it. The keycode is what the current layout puts on the
// key, the scancode is the key's physical place. Both are given because they can disagree, and the
// rows for French and Ukrainian layouts fix which of the two decides.
struct KeyCase {
  const char* name;
  int keycode;
  int scancode;
  KeyModifiers modifiers;
  // A plain key gives one code. An extended key gives two, 0 and then its scan code, and their
  // order matters to the reader of the key queue. An empty list means that the press itself
  // delivers nothing.
  Codes codes;
};

// Rows with two modifiers fix the precedence: with Ctrl and Alt both held, S gives the Alt pair 0,
// 0x1F and not the Ctrl code 19. Ctrl leaves Enter and F1 as they are. Where the keycode is no
// Latin letter, as 0x439, the place stands in: the Q key gives 17 with Ctrl, Q being the 17th
// letter. F9 and F11 are absent because the window takes them; a later test covers them.
const KeyCase kKeyCases[] = {
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kNone, {13}},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kNone, {13}},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kNone, {27}},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kNone, {8}},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, kNone, {9}},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, kNone, {0, 0x3B}},
    {"F5", SDLK_F5, SDL_SCANCODE_F5, kNone, {0, 0x3F}},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, kNone, {0, 0x44}},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, kNone, {0, 0x86}},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, kNone, {0, 0x48}},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, kNone, {0, 0x50}},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, kNone, {0, 0x4B}},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, kNone, {0, 0x4D}},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, kNone, {0, 0x47}},
    {"End", SDLK_END, SDL_SCANCODE_END, kNone, {0, 0x4F}},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, kNone, {0, 0x49}},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, kNone, {0, 0x51}},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, kNone, {0, 0x52}},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, kNone, {0, 0x53}},
    {"F1 with Ctrl", SDLK_F1, SDL_SCANCODE_F1, kCtrl, {0, 0x3B}},
    {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, kCtrl, {1}},
    {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, kCtrl, {3}},
    {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, kCtrl, {26}},
    {"Ctrl+Alt+S stays Alt+S", SDLK_s, SDL_SCANCODE_S, {.ctrl = true, .alt = true}, {0, 0x1F}},
    {"S alone is typed", SDLK_s, SDL_SCANCODE_S, kNone, {}},
    {"Ctrl+Enter stays Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kCtrl, {13}},
    {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, kAlt, {0, 0x10}},
    {"Alt+X", SDLK_x, SDL_SCANCODE_X, kAlt, {0, 0x2D}},
    {"Alt wins over Ctrl", SDLK_x, SDL_SCANCODE_X, {.ctrl = true, .alt = true}, {0, 0x2D}},
    // A French layout puts A where a US keyboard has Q: the letter on the key counts.
    {"Ctrl+A on the Q key", SDLK_a, SDL_SCANCODE_Q, kCtrl, {1}},
    // A Ukrainian layout gives the Q key the letter й (U+0439): its place counts.
    {"Ctrl on a Cyrillic letter", 0x439, SDL_SCANCODE_Q, kCtrl, {17}},
    {"Alt on a Cyrillic letter", 0x439, SDL_SCANCODE_Q, kAlt, {0, 0x10}},
    {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNumLockOff, {0, 0x48}},
    {"keypad 1 without Num Lock", SDLK_KP_1, SDL_SCANCODE_KP_1, kNumLockOff, {0, 0x4F}},
    {"keypad 0 without Num Lock", SDLK_KP_0, SDL_SCANCODE_KP_0, kNumLockOff, {0, 0x52}},
    {"keypad point without Num Lock",
     SDLK_KP_PERIOD,
     SDL_SCANCODE_KP_PERIOD,
     kNumLockOff,
     {0, 0x53}},
    // Keys that type a character deliver it as text, not here.
    {"letter", SDLK_a, SDL_SCANCODE_A, kNone, {}},
    {"letter without Num Lock", SDLK_a, SDL_SCANCODE_A, kNumLockOff, {}},
    {"digit", SDLK_1, SDL_SCANCODE_1, kNone, {}},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, kNone, {}},
    {"keypad 8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNone, {}},
    {"Cyrillic letter", 0x439, SDL_SCANCODE_Q, kNone, {}},
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kNone, {}},
    {"Ctrl+digit", SDLK_1, SDL_SCANCODE_1, kCtrl, {}},
};

TEST(WindowKeys, KeyPressGivesTheProgramsCodes) {
  for (const KeyCase& c : kKeyCases) {
    const platform::KeyPress press = map_key_press(c.keycode, c.scancode, c.modifiers);
    EXPECT_EQ(press.codes, c.codes) << c.name;
    // The two Enter keys are in the table without Alt, so this also holds that Enter alone, or
    // with Ctrl, never switches full screen.
    EXPECT_FALSE(press.toggles_fullscreen) << c.name;
  }
}

// A key that delivers codes, or any key with Ctrl or Alt held, types no text as well; a plain
// key's text is its only delivery.
TEST(WindowKeys, TextOfAPressIsSwallowedWhenThePressDeliversOrHasCtrlOrAlt) {
  const struct {
    const char* name;
    int keycode;
    int scancode;
    KeyModifiers modifiers;
    // SDL reports a key press and the text it types as separate events, so a press that has
    // already delivered its codes must suppress the text, or one stroke would reach the program
    // twice. The flag can't be worked out from the codes: Ctrl+digit has none and still swallows,
    // while a plain letter has none and must not.
    bool swallows_text;
  } cases[] = {
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kNone, true},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, kNone, true},
      {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNumLockOff, true},
      {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, kCtrl, true},
      {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, kAlt, true},
      {"Ctrl+digit, which delivers nothing", SDLK_1, SDL_SCANCODE_1, kCtrl, true},
      {"letter", SDLK_a, SDL_SCANCODE_A, kNone, false},
      {"digit", SDLK_1, SDL_SCANCODE_1, kNone, false},
      {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, kNone, false},
      {"keypad 8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNone, false},
      {"Cyrillic letter", 0x439, SDL_SCANCODE_Q, kNone, false},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kNone, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map_key_press(c.keycode, c.scancode, c.modifiers).swallows_text, c.swallows_text)
        << c.name;
  }
}

// The rows of a PC keyboard carry consecutive scan codes, from 0x10, 0x1E and 0x2C.
TEST(WindowKeys, AltLetterGivesTheScanCodeOfItsKeyboardRow) {
  const struct {
    std::string letters;
    // The code of the row's leftmost letter; each letter to the right adds one. W is at index 1 of
    // the first row, so Alt+W is expected to give 0, 0x11.
    std::uint8_t first_scan_code;
  } rows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.letters.size(); ++i) {
      // SDL numbers both the letter keycodes and the letter scancodes in alphabetical order, so
      // one offset from A gives a matching pair, as on a US layout. The expected code comes from
      // the index in the row instead, because PC scan codes follow the keyboard and not the
      // alphabet.
      const int offset = row.letters[i] - 'a';
      const auto press = map_key_press(SDLK_a + offset, SDL_SCANCODE_A + offset, kAlt);
      const Codes expected = {0, static_cast<std::uint8_t>(row.first_scan_code + i)};
      EXPECT_EQ(press.codes, expected) << "Alt+" << row.letters[i];
    }
  }
}

// Ctrl+S is the window's (it saves the screen), every other Ctrl+letter the program's.
TEST(WindowKeys, CtrlLetterGivesItsPlaceInTheAlphabet) {
  // A is offset 0 and gives 1, Z is offset 25 and gives 26, so no letter yields 0, the code that
  // opens an extended pair.
  for (int offset = 0; offset < 26; ++offset) {
    // S is offset 18 and would otherwise be expected to give 19.
    if (offset == SDLK_s - SDLK_a) continue;
    const auto press = map_key_press(SDLK_a + offset, SDL_SCANCODE_A + offset, kCtrl);
    EXPECT_EQ(press.codes, Codes{static_cast<std::uint8_t>(offset + 1)})
        << "Ctrl+" << static_cast<char>('a' + offset);
  }
}

// The window's own keys: each does one thing of the window and gives the program nothing.
TEST(WindowKeys, TheWindowsKeysDeliverNothingToTheProgram) {
  using Kind = platform::HostControl::Kind;
  const struct {
    const char* name;
    int keycode;
    int scancode;
    KeyModifiers modifiers;
    bool fullscreen;
    bool band;
    // Empty for keys that act on the window itself, such as full screen and the band. The others
    // become the same kind of request that a host passes to the timeline.
    std::optional<Kind> control;
  } cases[] = {
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kAlt, true, false, std::nullopt},
      {"Alt+keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kAlt, true, false, std::nullopt},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, kNone, true, false, std::nullopt},
      {"F9", SDLK_F9, SDL_SCANCODE_F9, kNone, false, true, std::nullopt},
      {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, kNone, false, false, Kind::kPause},
      {"PrintScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, kNone, false, false,
       Kind::kScreenshot},
      {"Ctrl+S", SDLK_s, SDL_SCANCODE_S, kCtrl, false, false, Kind::kScreenshot},
      // A Ukrainian layout gives the S key the letter і (U+0456): its place counts.
      {"Ctrl on the S key of a Cyrillic layout", 0x456, SDL_SCANCODE_S, kCtrl, false, false,
       Kind::kScreenshot},
  };
  for (const auto& c : cases) {
    const auto press = map_key_press(c.keycode, c.scancode, c.modifiers);
    EXPECT_EQ(press.toggles_fullscreen, c.fullscreen) << c.name;
    EXPECT_EQ(press.toggles_band, c.band) << c.name;
    EXPECT_EQ(press.control, c.control) << c.name;
    // With the next check this closes both ways to the program: no codes from the press and no
    // text after it. Ctrl+S would otherwise also arrive as code 19.
    EXPECT_TRUE(press.codes.empty()) << c.name;
    EXPECT_TRUE(press.swallows_text) << c.name;
  }
}

// A presentation clicker sends Page Up and Page Down: during a demonstration the window keeps
// them (and Esc in full screen); elsewhere they reach the program as before.
TEST(WindowKeys, ClickerKeysAndEscAreTheWindowsOnlyDuringADemonstration) {
  using Kind = platform::HostControl::Kind;
  // Both flags keep their defaults. The PgDn row with this context expects the ordinary pair 0,
  // 0x51.
  constexpr platform::KeyContext kMenu{};
  constexpr platform::KeyContext kPlaying{.demonstration = true};
  constexpr platform::KeyContext kPlayingFull{.demonstration = true, .fullscreen = true};
  // Full screen without a demonstration. With kPlaying it shows that Esc leaves full screen only
  // when both flags are set; with either one alone the program still gets 27.
  constexpr platform::KeyContext kMenuFull{.fullscreen = true};
  const struct {
    const char* name;
    int keycode;
    int scancode;
    KeyModifiers modifiers;
    platform::KeyContext context;
    // Set only for the chapter keys. Keypad 3 without Num Lock must give the same request as Page
    // Down, so the keypad has to be resolved to its navigation key before the context is looked
    // at.
    std::optional<Kind> control;
    bool leaves_fullscreen;
    Codes codes;
  } cases[] = {
      {"PgDn playing",
       SDLK_PAGEDOWN,
       SDL_SCANCODE_PAGEDOWN,
       kNone,
       kPlaying,
       Kind::kChapterOn,
       false,
       {}},
      {"PgUp playing",
       SDLK_PAGEUP,
       SDL_SCANCODE_PAGEUP,
       kNone,
       kPlaying,
       Kind::kChapterBack,
       false,
       {}},
      {"keypad 3 without Num Lock playing",
       SDLK_KP_3,
       SDL_SCANCODE_KP_3,
       kNumLockOff,
       kPlaying,
       Kind::kChapterOn,
       false,
       {}},
      {"PgDn in the menu",
       SDLK_PAGEDOWN,
       SDL_SCANCODE_PAGEDOWN,
       kNone,
       kMenu,
       std::nullopt,
       false,
       {0, 0x51}},
      {"Esc in full screen playing",
       SDLK_ESCAPE,
       SDL_SCANCODE_ESCAPE,
       kNone,
       kPlayingFull,
       std::nullopt,
       true,
       {}},
      {"Esc in a window playing",
       SDLK_ESCAPE,
       SDL_SCANCODE_ESCAPE,
       kNone,
       kPlaying,
       std::nullopt,
       false,
       {27}},
      {"Esc in the menu in full screen",
       SDLK_ESCAPE,
       SDL_SCANCODE_ESCAPE,
       kNone,
       kMenuFull,
       std::nullopt,
       false,
       {27}},
      {"Right playing stays the program's",
       SDLK_RIGHT,
       SDL_SCANCODE_RIGHT,
       kNone,
       kPlaying,
       std::nullopt,
       false,
       {0, 0x4D}},
  };
  for (const auto& c : cases) {
    const auto press = map_key_press(c.keycode, c.scancode, c.modifiers, c.context);
    EXPECT_EQ(press.control, c.control) << c.name;
    EXPECT_EQ(press.leaves_fullscreen, c.leaves_fullscreen) << c.name;
    EXPECT_EQ(press.codes, c.codes) << c.name;
    // True for every row, whether the window keeps the key or the program gets its codes, so a key
    // the window takes can't come back as text.
    EXPECT_TRUE(press.swallows_text) << c.name;
  }
}

// Two kinds of unusable input are told apart. A valid character outside the code page, or a
// control character, is skipped and the text goes on, so "aіb" gives 0x61, 0x62. Malformed UTF-8
// ends the mapping, and only what came before it is kept. The overlong bytes C0 9B would decode to
// 27 in a lenient decoder and so pass for a press of Esc.
TEST(WindowKeys, TypedTextGivesCodePage866Codes) {
  const struct {
    const char* name;
    // Some literals below are written in two pieces because a hex escape takes in every hex digit
    // that follows: "\xFFb" would be read as one escape, not as a byte and the letter b.
    std::string utf8;
    Codes codes;
  } cases[] = {
      {"Latin letter", "a", {0x61}},
      {"space and punctuation", " ?", {0x20, 0x3F}},
      {"capital Cyrillic", "Ж", {0x86}},
      {"small Cyrillic", "ж", {0xA6}},
      {"Ukrainian yi", "ї", {0xF5}},
      {"Ukrainian ye", "Є", {0xF2}},
      {"several characters", "Qя1", {0x51, 0xEF, 0x31}},
      {"Ukrainian i is not in the code page", "aіb", {0x61, 0x62}},
      {"euro sign is not in the code page", "€", {}},
      {"control characters are not typed", "\t\x7F", {}},
      {"malformed text stops",
       "a\xFF"
       "b",
       {0x61}},
      {"an overlong Esc is no key",
       "a\xC0\x9B"
       "b",
       {0x61}},
      {"a surrogate is no character", "\xED\xA0\x80", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(map_typed_text(c.utf8), c.codes) << c.name;
}

// The expected factor is the smaller of width / 640 and height / 480, both rounded down, but at
// least 1. For 2560x1440 these are 4 and 3, so 3; for 1920x1080 they are 3 and 2, so 2. A desktop
// smaller than the picture, such as 320x200, still gets 1 and not 0.
TEST(WindowScale, LargestWholeFactorThatFitsTheDesktop) {
  const struct {
    // The pairs one pixel apart hold the rounding: 1280 wide gives 2, 1279 gives 1. An exact fit
    // counts as fitting, so 1920x1440 gives 3.
    int width, height, scale;
  } cases[] = {
      {640, 480, 1},   {639, 480, 1},   {320, 200, 1},   {1280, 1024, 2}, {1279, 1024, 1},
      {1920, 1080, 2}, {2560, 1440, 3}, {3840, 2160, 4}, {1920, 1440, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::fitting_scale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

}  // namespace

#endif  // CANAL_HAVE_WINDOW
