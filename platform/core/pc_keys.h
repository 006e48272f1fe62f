#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The PC keyboard as the program reads it: the codes of the control keys, the scan codes of the
// keys without a character (read as 0 and then the scan code) and of the letter keys, and which
// codes line input takes as typed characters. Every host and the key script use this one table.
namespace platform::pc_keys {

inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kSpace = 32;
// The first code of a key without a character.
inline constexpr std::uint8_t kExtended = 0;
inline constexpr std::uint8_t kRightScanCode = 0x4D;
inline constexpr std::uint8_t kLeftScanCode = 0x4B;
inline constexpr std::uint8_t kHomeScanCode = 0x47;
inline constexpr std::uint8_t kPgUpScanCode = 0x49;
inline constexpr std::uint8_t kPgDnScanCode = 0x51;

// The scan code of a key without a character, by its short name: F1..F12, Up, Down, Left,
// Right, Home, End, PgUp, PgDn, Ins, Del.
std::optional<std::uint8_t> scan_code_of(std::string_view name);

// The scan code of the letter key `letter`, 0 for A .. 25 for Z.
std::uint8_t letter_scan_code(int letter);

// The codes a key gives, by its name: Enter, Esc, Backspace and Tab their control code; the keys
// without a character (see scan_code_of) 0 and their scan code; Alt+A .. Alt+Z 0 and the letter
// key's scan code; Ctrl+A .. Ctrl+Z 1 .. 26. Empty for a name it does not know.
std::vector<std::uint8_t> codes_of_key(std::string_view name);

// Whether line input takes `code` as a typed character: the printable codes of code page 866,
// 0x20 and up, without 0x7F (DEL), which is a control code.
constexpr bool is_typable(std::uint8_t code) {
  return code >= 0x20 && code != 0x7F;
}

}  // namespace platform::pc_keys
