/*
 * Turns a key script into groups of key codes, each with its program time. One loop looks at the
 * character under pos_ and hands over to the escape, brace or plain character reader, which moves
 * pos_ past what it read. Keys go through press, which files them under the current time; only the
 * timing forms move that time, and never backwards. The first failure ends the loop, and its error
 * is returned in place of the groups.
 */
#include "platform/run/key_script.h"

#include <charconv>
#include <optional>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"

namespace platform {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view script) : script_(script) {}

  std::variant<std::vector<ScriptedKeys>, KeyScriptError> parse() {
    while (pos_ < script_.size() && !error_) {
      const char c = script_[pos_];
      if (c == '\\') {
        escape();
      } else if (c == '{') {
        brace();
      } else {
        character();
      }
    }
    if (error_) return *error_;
    return std::move(groups_);
  }

 private:
  void press(std::initializer_list<std::uint8_t> codes) {
    // Times never decrease, so comparing with the last group is enough to keep one group for each
    // time. After "a{wait 0}b" both keys share the group of time 0, while "a{wait 5}b" opens a
    // second one at 5.
    if (groups_.empty() || groups_.back().time_ms != time_ms_) groups_.push_back({time_ms_, {}});
    groups_.back().codes.insert(groups_.back().codes.end(), codes);
  }

  void fail(std::size_t at, std::string message) {
    error_ = KeyScriptError{at, std::move(message)};
  }

  void escape() {
    // Errors name the backslash, so its offset is kept before pos_ moves on.
    const std::size_t at = pos_;
    if (pos_ + 1 >= script_.size()) return fail(at, "unfinished escape at the end of the script");
    const char kind = script_[pos_ + 1];
    // Moved before the switch because hex_code reads its digits from pos_ on.
    pos_ += 2;
    switch (kind) {
      case 'r':
      case 'n':
        return press({pc_keys::kEnter});
      case 'e':
        return press({pc_keys::kEscape});
      case 'b':
        return press({pc_keys::kBackspace});
      case 't':
        return press({pc_keys::kTab});
      case '\\':
        return press({'\\'});
      case '{':
        return press({'{'});
      case 'x':
        return hex_code(at);
      default:
        return fail(at, std::string("unknown escape \\") + kind);
    }
  }

  void hex_code(std::size_t at) {
    unsigned value = 0;
    const char* first = script_.data() + pos_;
    const char* last = script_.data() + std::min(script_.size(), pos_ + 2);
    const auto [end, ec] = std::from_chars(first, last, value, 16);
    // Three cases fail here: no digit at all, a stop at a bad second character as in \x4g, and a
    // script that ends after one digit, where last - first is 1. \x41 gives 65.
    if (ec != std::errc() || end != last || last - first != 2) {
      return fail(at, "\\x needs two hexadecimal digits");
    }
    pos_ += 2;
    press({static_cast<std::uint8_t>(value)});
  }

  void brace() {
    const std::size_t at = pos_;
    // The first closing brace ends the name, whatever lies between. A closing brace met outside
    // this form is a plain character.
    const std::size_t close = script_.find('}', pos_);
    if (close == std::string_view::npos) return fail(at, "unclosed {");
    const std::string_view inside = script_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    if (inside.starts_with("wait ") || inside.starts_with("at ")) return timing(at, inside);
    if (const auto scan_code = pc_keys::scan_code_of(inside)) {
      // A named key is two codes, 0 and then its scan code, pressed together so that they stay
      // adjacent in one group.
      return press({pc_keys::kExtended, *scan_code});
    }
    fail(at, "unknown key {" + std::string(inside) + "}");
  }

  void timing(std::size_t at, std::string_view inside) {
    const bool relative = inside.starts_with("wait ");
    const std::string_view number = inside.substr(relative ? 5 : 3);
    std::uint64_t ms = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ms);
    // The end check refuses trailing characters, so {wait 5s} is an error and not 5.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
      return fail(at, "bad number of milliseconds in {" + std::string(inside) + "}");
    }
    // Compared by subtraction so that a huge number cannot wrap the sum; time_ms_ never exceeds
    // kLatestScriptMs, so the difference cannot wrap either.
    if (relative && ms > kLatestScriptMs - time_ms_) {
      return fail(at,
                  "{wait " + std::string(number) + "} goes past the latest time a script holds");
    }
    if (relative) {
      time_ms_ += ms;
    } else if (ms > kLatestScriptMs) {
      return fail(at, "{at " + std::string(number) + "} goes past the latest time a script holds");
    } else if (ms < time_ms_) {
      // An equal time is accepted, and its keys join the group already there.
      return fail(at, "{at " + std::string(number) + "} lies before the keys ahead of it");
    } else {
      time_ms_ = ms;
    }
  }

  void character() {
    const std::size_t at = pos_;
    const std::u8string_view text(reinterpret_cast<const char8_t*>(script_.data()), script_.size());
    cp866::Utf8Fault fault{};
    // Nothing here advances pos_ itself: decode_utf8 is given it to move past the character. The
    // error uses the offset kept in at.
    const auto c = cp866::decode_utf8(text, pos_, fault);
    if (!c) {
      return fail(at, std::string("malformed UTF-8, ") + cp866::describe(fault) + " (" +
                          sequence_bytes(at) + ")");
    }
    const auto byte = cp866::from_unicode(*c);
    if (!byte) return fail(at, "character outside code page 866");
    press({*byte});
  }

  // The bytes of the sequence that begins at `at`, in hexadecimal: the first and the
  // continuation bytes after it.
  std::string sequence_bytes(std::size_t at) const {
    constexpr std::size_t kLongestSequence = 4;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string bytes;
    for (std::size_t i = at; i < script_.size() && i < at + kLongestSequence; ++i) {
      const auto byte = static_cast<std::uint8_t>(script_[i]);
      // Stops at the first byte that is not of the form 10xxxxxx, so E2 82 followed by a letter is
      // reported as "E2 82".
      if (i > at && (byte & 0xC0) != 0x80) break;
      if (i > at) bytes += ' ';
      bytes += kDigits[byte >> 4];
      bytes += kDigits[byte & 0xF];
    }
    return bytes;
  }

  std::string_view script_;
  std::size_t pos_ = 0;
  std::uint64_t time_ms_ = 0;
  std::vector<ScriptedKeys> groups_;
  std::optional<KeyScriptError> error_;
};

}  // namespace

std::variant<std::vector<ScriptedKeys>, KeyScriptError> parse_key_script(std::string_view script) {
  return Parser(script).parse();
}

}  // namespace platform
