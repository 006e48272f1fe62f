// The key script: characters, escapes, named keys and times, and where a fault is.
#include <gtest/gtest.h>

#include <string_view>
#include <variant>
#include <vector>

#include "platform/run/key_script.h"

namespace {

using namespace platform;

// A failed EXPECT does not stop the function, and ASSERT cannot be used where a value is returned.
// A script with a fault therefore goes on to std::get, which throws and ends the test.
std::vector<ScriptedKeys> parsed(std::string_view script) {
  auto result = parse_key_script(script);
  EXPECT_TRUE(std::holds_alternative<std::vector<ScriptedKeys>>(result)) << script;
  return std::get<std::vector<ScriptedKeys>>(result);
}

TEST(KeyScript, CharactersEscapesAndNamedKeys) {
  // The doubled backslashes are for the C++ compiler; the parser sees single ones. No time is
  // given, so all the keys fall into one group at 0 ms.
  const auto keys = parsed("a\\r\\n\\e\\b\\t\\\\\\{\\x7F{F1}{F12}{Up}{Del}Ж");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].time_ms, 0u);
  // Both \r and \n give 13. A named key gives two codes, 0 and then its own: {F12} is 0, 0x86,
  // while the letter Ж is a lone 0x86. Likewise \x7F is one code, but {Del} is 0, 0x53.
  const std::vector<std::uint8_t> expected = {'a', 13,   13, 27,   8, 9,    '\\', '{',  0x7F,
                                              0,   0x3B, 0,  0x86, 0, 0x48, 0,    0x53, 0x86};
  EXPECT_EQ(keys[0].codes, expected);
}

TEST(KeyScript, WaitIsRelativeAndAtIsAbsolute) {
  // Waits add up from the previous time: 0, 100, then 100 + 50 = 150. The absolute time replaces
  // the sum, so d comes at 1000, not 1150.
  const auto keys = parsed("a{wait 100}b{wait 50}c{at 1000}d");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1].time_ms, 100u);
  EXPECT_EQ(keys[2].time_ms, 150u);
  EXPECT_EQ(keys[3].time_ms, 1000u);
  EXPECT_EQ(keys[3].codes, std::vector<std::uint8_t>{'d'});
}

// The position counts bytes from 0, not characters, and points at the start of the faulty escape,
// brace or sequence. In "{at 5}a{at 4}" the second brace is byte 7.
struct BadScript {
  const char* script;
  std::size_t position;
  const char* message_part;
};

class KeyScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(KeyScriptErrors, NameThePositionOfTheFault) {
  auto result = parse_key_script(GetParam().script);
  // Must stop the test here, since std::get below would throw on a script that parsed.
  ASSERT_TRUE(std::holds_alternative<KeyScriptError>(result));
  const auto& error = std::get<KeyScriptError>(result);
  EXPECT_EQ(error.position, GetParam().position);
  EXPECT_NE(error.message.find(GetParam().message_part), std::string::npos) << error.message;
}

// The latest time accepted is 4503599627370496: waiting that long passes, and the 1 ms after it is
// the fault, at byte 24. The script "\xD0" "a" is split in two because a hexadecimal escape would
// otherwise take the letter a as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Faults, KeyScriptErrors,
    ::testing::Values(
        BadScript{"ab\\q", 2, "unknown escape"}, BadScript{"x\\", 1, "unfinished"},
        BadScript{"\\x4", 0, "two hexadecimal"}, BadScript{"\\xZZ", 0, "two hexadecimal"},
        BadScript{"a{F13}", 1, "unknown key"}, BadScript{"{wait}", 0, "unknown key"},
        BadScript{"{wait 1x}", 0, "bad number"}, BadScript{"{wait -5}", 0, "bad number"},
        BadScript{"{at 5}a{at 4}", 7, "before"},
        BadScript{"a{wait 18446744073709551615}b", 1, "latest time"},
        BadScript{"{wait 4503599627370496}a{wait 1}b", 24, "latest time"},
        BadScript{"{at 4503599627370497}", 0, "latest time"}, BadScript{"{Up", 0, "unclosed"},
        BadScript{"\xFF", 0, "malformed"}, BadScript{"\xE4\xB8\xAD", 0, "outside"},
        // Malformed UTF-8: only the shortest form of a Unicode character is one; the position
        // is the first byte of the sequence.
        BadScript{"\xC0\x9B", 0, "overlong form (C0 9B)"},
        BadScript{"a\xC0\x80", 1, "overlong form (C0 80)"},
        BadScript{"\xE0\x80\x9B", 0, "overlong form"},
        BadScript{"\xF0\x80\x80\x9B", 0, "overlong form"},
        BadScript{"\xED\xA0\x80", 0, "surrogate"}, BadScript{"ab\xED\xBF\xBF", 2, "surrogate"},
        BadScript{"\xF4\x90\x80\x80", 0, "beyond U+10FFFF"},
        BadScript{"\xF7\xBF\xBF\xBF", 0, "beyond U+10FFFF"},
        BadScript{"\xF8\x88\x80\x80\x80", 0, "begins no character"},
        BadScript{"\x80", 0, "begins no character"}, BadScript{"\xD0\x96\xD0", 2, "cut short (D0)"},
        BadScript{"\xE2\x82", 0, "cut short (E2 82)"},
        BadScript{"\xD0"
                  "a",
                  0, "cut short (D0)"},
        // The shortest forms at the edges are characters, only outside the code page.
        BadScript{"\xC2\x80", 0, "outside"}, BadScript{"\xE0\xA0\x80", 0, "outside"},
        BadScript{"\xED\x9F\xBF", 0, "outside"}, BadScript{"\xEE\x80\x80", 0, "outside"},
        BadScript{"\xF0\x90\x80\x80", 0, "outside"}, BadScript{"\xF4\x8F\xBF\xBF", 0, "outside"}));

}  // namespace
