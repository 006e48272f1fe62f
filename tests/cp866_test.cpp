// Reading UTF-8 texts from outside: every character up to the first malformed sequence.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/core/cp866.h"

namespace {

using platform::cp866::decode_utf8_text;

TEST(Utf8Text, ReadsEveryCharacterUpToTheFirstMalformedSequence) {
  struct Case {
    std::string_view name;
    std::string_view utf8;
    std::u32string characters;
    bool whole;
  };
  // "cd" is a literal of its own because c and d are hex digits and would be drawn into the escape
  // \x9B. The bad sequences would decode to 0x1B in two bytes, to the surrogate 0xD800 and to
  // 0x110000.
  const Case cases[] = {
      {"empty", "", U"", true},
      {"ASCII", "Q=20", U"Q=20", true},
      {"Cyrillic of two bytes", "Вода ї", U"Вода ї", true},
      {"a character code page 866 lacks", "a€", U"a€", true},
      {"four bytes", "\xF0\x9F\x98\x80!", U"\U0001F600!", true},
      {"overlong Esc",
       "ab\xC0\x9B"
       "cd",
       U"ab", false},
      {"cut short", "a\xE2\x82", U"a", false},
      {"a continuation byte first", "\x80x", U"", false},
      {"a surrogate", "x\xED\xA0\x80y", U"x", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"", false},
  };
  for (const Case& c : cases) {
    // Characters before the fault are kept and those after it dropped, even valid ones such as the
    // y after the surrogate.
    const auto decoded = decode_utf8_text(c.utf8);
    EXPECT_EQ(decoded.characters, c.characters) << c.name;
    EXPECT_EQ(decoded.whole, c.whole) << c.name;
  }
}

}  // namespace
