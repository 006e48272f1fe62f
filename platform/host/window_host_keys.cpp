/*
 * Turns an SDL key press into either a request to the window or the codes the program receives.
 * map_key_press tests the window's own keys first and returns early; the rest go through codes_of,
 * which tries extended keys, then control codes, then letters held with Ctrl or Alt. During a
 * demonstration some of those codes are then taken back for the window. Plain characters get no
 * code here and come through map_typed_text instead. No state is kept between calls.
 */
#include "platform/host/window_host_keys.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <array>
#include <optional>
#include <utility>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"

namespace platform {
namespace {

// Keys without a character, by their names in the PC key table.
constexpr std::array<std::pair<SDL_Keycode, std::string_view>, 22> kExtendedKeys = {{
    {SDLK_F1, "F1"},      {SDLK_F2, "F2"},      {SDLK_F3, "F3"},       {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},      {SDLK_F6, "F6"},      {SDLK_F7, "F7"},       {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},      {SDLK_F10, "F10"},    {SDLK_F11, "F11"},     {SDLK_F12, "F12"},
    {SDLK_UP, "Up"},      {SDLK_DOWN, "Down"},  {SDLK_LEFT, "Left"},   {SDLK_RIGHT, "Right"},
    {SDLK_HOME, "Home"},  {SDLK_END, "End"},    {SDLK_PAGEUP, "PgUp"}, {SDLK_PAGEDOWN, "PgDn"},
    {SDLK_INSERT, "Ins"}, {SDLK_DELETE, "Del"},
}};

// The keypad's editing keys, as they act with Num Lock off.
constexpr std::array<std::pair<SDL_Keycode, SDL_Keycode>, 10> kKeypadEditingKeys = {{
    {SDLK_KP_8, SDLK_UP},
    {SDLK_KP_2, SDLK_DOWN},
    {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME},
    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
}};

// A linear search that returns the first match. The decltype of the pair's member is its declared
// type, so the result is a plain value even though the table is const.
template <typename Table>
auto look_up(const Table& table, SDL_Keycode key) -> std::optional<decltype(table[0].second)> {
  for (const auto& [from, to] : table) {
    if (from == key) return to;
  }
  return std::nullopt;
}

// The letter key pressed, 0..25, or nothing for another key.
std::optional<int> letter_of(int keycode, int scancode) {
  // The layout's letter wins over the key's place: SDLK_c gives 99 - 97 = 2. A Cyrillic key code
  // is outside a..z, so the scan code decides; SDL numbers those A to Z without gaps.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return keycode - SDLK_a;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A;
  return std::nullopt;
}

std::optional<std::uint8_t> control_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return pc_keys::kEnter;
    case SDLK_ESCAPE:
      return pc_keys::kEscape;
    case SDLK_BACKSPACE:
      return pc_keys::kBackspace;
    case SDLK_TAB:
      return pc_keys::kTab;
    default:
      return std::nullopt;
  }
}

std::vector<std::uint8_t> codes_of(int keycode, int scancode, KeyModifiers modifiers) {
  SDL_Keycode key = keycode;
  // Done before the extended look-up, so that keypad 9 without Num Lock becomes Page Up. Keys
  // outside the table keep their own code.
  if (!modifiers.num_lock) key = look_up(kKeypadEditingKeys, key).value_or(key);
  if (const auto name = look_up(kExtendedKeys, key)) {
    // The scan code is dereferenced unchecked: a name added to kExtendedKeys must also be in the
    // PC key table.
    return {pc_keys::kExtended, *pc_keys::scan_code_of(*name)};
  }
  if (const auto code = control_code(key)) return {*code};
  const auto letter = letter_of(keycode, scancode);
  if (!letter) return {};
  // Alt is tested before Ctrl, so Ctrl+Alt+letter counts as Alt+letter.
  if (modifiers.alt) return {pc_keys::kExtended, pc_keys::letter_scan_code(*letter)};
  // Ctrl+C: letter 2, code 3.
  if (modifiers.ctrl) return {static_cast<std::uint8_t>(*letter + 1)};
  return {};
}

bool is_enter(int keycode) {
  return keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER;
}

// Pause, PrintScreen, and Ctrl+S (the S key of the layout, or the key at its place).
std::optional<HostControl::Kind> window_control(int keycode, int scancode, KeyModifiers modifiers) {
  if (keycode == SDLK_PAUSE) return HostControl::Kind::kPause;
  if (keycode == SDLK_PRINTSCREEN) return HostControl::Kind::kScreenshot;
  // S is letter 18. A key without a letter gives an empty optional, which never equals 18.
  // Ctrl+Alt+S is left to codes_of.
  if (modifiers.ctrl && !modifiers.alt && letter_of(keycode, scancode) == SDLK_s - SDLK_a) {
    return HostControl::Kind::kScreenshot;
  }
  return std::nullopt;
}

// Page Up and Page Down, by the codes they deliver: during a demonstration, the clicker's
// previous and next.
std::optional<HostControl::Kind> chapter_control(const std::vector<std::uint8_t>& codes) {
  // The size is checked first, since codes may be empty or hold a single code.
  if (codes.size() != 2 || codes[0] != pc_keys::kExtended) return std::nullopt;
  if (codes[1] == pc_keys::kPgUpScanCode) return HostControl::Kind::kChapterBack;
  if (codes[1] == pc_keys::kPgDnScanCode) return HostControl::Kind::kChapterOn;
  return std::nullopt;
}

// The keys that are the window's only during a demonstration.
void take_demonstration_keys(KeyPress& press, KeyContext context) {
  if (!context.demonstration) return;
  if (const auto chapter = chapter_control(press.codes)) {
    press.codes.clear();
    press.control = chapter;
  } else if (context.fullscreen && press.codes == std::vector<std::uint8_t>{pc_keys::kEscape}) {
    press.codes.clear();
    press.leaves_fullscreen = true;
  }
}

}  // namespace

KeyPress map_key_press(int sdl_keycode, int sdl_scancode, KeyModifiers modifiers,
                       KeyContext context) {
  KeyPress press;
  press.swallows_text = true;
  // Must come before codes_of, which would deliver Enter for Alt+Enter and a scan code for F11.
  if ((modifiers.alt && is_enter(sdl_keycode)) || sdl_keycode == SDLK_F11) {
    press.toggles_fullscreen = true;
    return press;
  }
  if (sdl_keycode == SDLK_F9) {
    press.toggles_band = true;
    return press;
  }
  if (const auto control = window_control(sdl_keycode, sdl_scancode, modifiers)) {
    press.control = control;
    return press;
  }
  press.codes = codes_of(sdl_keycode, sdl_scancode, modifiers);
  // With Ctrl or Alt held a key types nothing, as on the PC.
  press.swallows_text = !press.codes.empty() || modifiers.ctrl || modifiers.alt;
  // Runs after swallows_text is set: it empties the codes of a key it takes, and the text of that
  // press must still be dropped.
  take_demonstration_keys(press, context);
  return press;
}

std::vector<std::uint8_t> map_typed_text(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  for (const char32_t c : cp866::decode_utf8_text(utf8).characters) {
    // A character must have a code page 866 byte and that byte must be typable; others are skipped
    // without stopping the rest.
    if (const auto byte = cp866::from_unicode(c); byte && pc_keys::is_typable(*byte)) {
      codes.push_back(*byte);
    }
  }
  return codes;
}

}  // namespace platform
