#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The latest program time a script or a time limit may name (some 142,000 years): times stay
// far below the limits of the clock, so that adding to them cannot wrap.
inline constexpr std::uint64_t kLatestScriptMs = std::uint64_t{1} << 52;

// Key codes pressed together at one program time.
struct ScriptedKeys {
  std::uint64_t time_ms;
  std::vector<std::uint8_t> codes;
};

struct KeyScriptError {
  std::size_t position;  // byte offset into the script where the fault is
  std::string message;
};

// Parses a key script: plain characters (UTF-8 letters become code page 866 codes; malformed
// UTF-8, such as an overlong form, is an error), the escapes
// \r \n (Enter) \e \b \t \\ \{ \xHH, named keys such as {F1} {Up} {Del} (0 and a scan code),
// and {wait MS} / {at MS}, which set the time of the keys after them. Keys before any of these
// are pressed at time 0. Keys of one time come out as one entry, in script order.
std::variant<std::vector<ScriptedKeys>, KeyScriptError> parse_key_script(std::string_view script);

}  // namespace platform
