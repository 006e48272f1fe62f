#include "platform/host/window_host_keys.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <array>
#include <optional>
#include <utility>

#include "platform/console/cp866.h"

namespace platform {
namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;

// PC scan codes of the letter keys, 'a' to 'z'.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys without a character and their PC scan codes.
constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 22> kExtendedKeys = {{
    {SDLK_F1, 0x3B},     {SDLK_F2, 0x3C},     {SDLK_F3, 0x3D},     {SDLK_F4, 0x3E},
    {SDLK_F5, 0x3F},     {SDLK_F6, 0x40},     {SDLK_F7, 0x41},     {SDLK_F8, 0x42},
    {SDLK_F9, 0x43},     {SDLK_F10, 0x44},    {SDLK_F11, 0x85},    {SDLK_F12, 0x86},
    {SDLK_UP, 0x48},     {SDLK_DOWN, 0x50},   {SDLK_LEFT, 0x4B},   {SDLK_RIGHT, 0x4D},
    {SDLK_HOME, 0x47},   {SDLK_END, 0x4F},    {SDLK_PAGEUP, 0x49}, {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53},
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

template <typename Table>
auto look_up(const Table& table, SDL_Keycode key) -> std::optional<decltype(table[0].second)> {
  for (const auto& [from, to] : table) {
    if (from == key) return to;
  }
  return std::nullopt;
}

// The letter key pressed, 0..25, or nothing for another key.
std::optional<int> letter_of(int keycode, int scancode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return keycode - SDLK_a;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A;
  return std::nullopt;
}

std::optional<std::uint8_t> control_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kEnter;
    case SDLK_ESCAPE:
      return kEscape;
    case SDLK_BACKSPACE:
      return kBackspace;
    case SDLK_TAB:
      return kTab;
    default:
      return std::nullopt;
  }
}

std::vector<std::uint8_t> codes_of(int keycode, int scancode, KeyModifiers modifiers) {
  SDL_Keycode key = keycode;
  if (!modifiers.num_lock) key = look_up(kKeypadEditingKeys, key).value_or(key);
  if (const auto scan = look_up(kExtendedKeys, key)) return {0, *scan};
  if (const auto code = control_code(key)) return {*code};
  const auto letter = letter_of(keycode, scancode);
  if (!letter) return {};
  if (modifiers.alt) return {0, kLetterScanCodes[static_cast<std::size_t>(*letter)]};
  if (modifiers.ctrl) return {static_cast<std::uint8_t>(*letter + 1)};
  return {};
}

bool is_enter(int keycode) {
  return keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER;
}

}  // namespace

KeyPress map_key_press(int sdl_keycode, int sdl_scancode, KeyModifiers modifiers) {
  if (modifiers.alt && is_enter(sdl_keycode)) {
    return {.codes = {}, .swallows_text = true, .toggles_fullscreen = true};
  }
  KeyPress press{.codes = codes_of(sdl_keycode, sdl_scancode, modifiers)};
  // With Ctrl or Alt held a key types nothing, as on the PC.
  press.swallows_text = !press.codes.empty() || modifiers.ctrl || modifiers.alt;
  return press;
}

std::vector<std::uint8_t> map_typed_text(std::string_view utf8) {
  const std::u8string_view text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  std::vector<std::uint8_t> codes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = cp866::decode_utf8(text, pos);
    if (!c) break;  // the rest of a malformed text is unreadable
    if (const auto byte = cp866::from_unicode(*c); byte && *byte >= 0x20 && *byte != 0x7F) {
      codes.push_back(*byte);
    }
  }
  return codes;
}

}  // namespace platform
