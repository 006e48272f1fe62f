/*
 * Translates key names into the byte codes a key press gives. codes_of_key() tries the control
 * keys, then the named table through scan_code_of(), and last the Alt and Ctrl letter
 * combinations.
 */
#include "platform/core/pc_keys.h"

#include <array>

namespace platform::pc_keys {
namespace {

struct NamedKey {
  std::string_view name;
  std::uint8_t scan_code;
};

constexpr std::array<NamedKey, 22> kNamedKeys = {{
    {"F1", 0x3B},   {"F2", 0x3C},   {"F3", 0x3D},   {"F4", 0x3E},    {"F5", 0x3F},   {"F6", 0x40},
    {"F7", 0x41},   {"F8", 0x42},   {"F9", 0x43},   {"F10", 0x44},   {"F11", 0x85},  {"F12", 0x86},
    {"Up", 0x48},   {"Down", 0x50}, {"Left", 0x4B}, {"Right", 0x4D}, {"Home", 0x47}, {"End", 0x4F},
    {"PgUp", 0x49}, {"PgDn", 0x51}, {"Ins", 0x52},  {"Del", 0x53},
}};

// In alphabetical order, not keyboard order: index 16, Q, holds 0x10.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

std::optional<std::uint8_t> scan_code_of(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.scan_code;
  }
  return std::nullopt;
}

std::uint8_t letter_scan_code(int letter) {
  // at() throws std::out_of_range outside 0..25; a negative letter becomes a huge index and throws
  // too.
  return kLetterScanCodes.at(static_cast<std::size_t>(letter));
}

std::vector<std::uint8_t> codes_of_key(std::string_view name) {
  if (name == "Enter") return {kEnter};
  if (name == "Esc") return {kEscape};
  if (name == "Backspace") return {kBackspace};
  if (name == "Tab") return {kTab};
  if (const auto scan_code = scan_code_of(name)) return {kExtended, *scan_code};
  const bool alt = name.starts_with("Alt+");
  const bool ctrl = name.starts_with("Ctrl+");
  // The size leaves exactly one character after the prefix, so "Alt+F1" gives no codes.
  if ((!alt && !ctrl) || name.size() != (alt ? 5u : 6u)) return {};
  const int letter = name.back() - 'A';
  // Capitals only: 'a' - 'A' is 32 and is refused.
  if (letter < 0 || letter >= 26) return {};
  if (alt) return {kExtended, letter_scan_code(letter)};
  // Ctrl+C is 2 + 1 = 3; Ctrl+M gives 13, the same code as Enter.
  return {static_cast<std::uint8_t>(letter + 1)};
}

}  // namespace platform::pc_keys
