// Line input with "%f", the keyboard, console text and the random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/console/console.h"
#include "platform/core/cp866.h"
#include "platform/core/decimal_scan.h"
#include "platform/graphics/graphics.h"
#include "tests/harness.h"

namespace {

using canal_test::TestMachine;
using namespace platform;

// The rest of the current input line, up to and including its line end.
std::string rest_of_line() {
  std::string rest;
  // An int, so that the -1 for the end of input stays distinct from every character.
  int c = 0;
  while ((c = platform::getchar()) != '\n' && c != -1)
    rest += static_cast<char>(c);
  return rest;
}

// `typed` is a key script, so its "\\r" is the Enter key. `value` is not looked at when `stored`
// is false.
struct ReadCase {
  const char* typed;  // key script of one line
  bool stored;
  float value;
  const char* unread;  // what stays of the line, without its line end
};

class ReadFloat : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFloat, StoresTheLongestNumberAndLeavesTheRest) {
  const ReadCase& c = GetParam();
  TestMachine m(c.typed);
  m.start_graphics();
  // A value that no case reads, so an untouched variable can be told from a stored 0.
  float value = -999.0f;
  EXPECT_EQ(platform::scanf("%f", &value), c.stored ? 1 : 0);
  if (c.stored) {
    EXPECT_EQ(value, c.value);
  } else {
    EXPECT_EQ(value, -999.0f) << "nothing is stored without a number";
  }
  EXPECT_EQ(rest_of_line(), c.unread);
}

// An exponent without digits is given back: "1e+" reads as 1 and leaves "e+". "24.99999999"
// becomes exactly 25 because floats near 25 lie about 0.000002 apart, and 1e-50 is too small for a
// float and becomes 0. Hexadecimal is not read: "0x1A" gives 0 and leaves "x1A".
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadFloat,
    ::testing::Values(ReadCase{"20\\r", true, 20.0f, ""}, ReadCase{"  -5\\r", true, -5.0f, ""},
                      ReadCase{"+2.5e1x\\r", true, 25.0f, "x"},
                      ReadCase{"26abc\\r", true, 26.0f, "abc"}, ReadCase{"25.\\r", true, 25.0f, ""},
                      ReadCase{".5\\r", true, 0.5f, ""}, ReadCase{"2,5\\r", true, 2.0f, ",5"},
                      ReadCase{"1e\\r", true, 1.0f, "e"}, ReadCase{"1e+\\r", true, 1.0f, "e+"},
                      ReadCase{"24.99999999\\r", true, 25.0f, ""},
                      ReadCase{"0x1A\\r", true, 0.0f, "x1A"}, ReadCase{"1e-50\\r", true, 0.0f, ""},
                      ReadCase{"abc\\r", false, 0, "abc"}, ReadCase{".\\r", false, 0, "."},
                      ReadCase{"-\\r", false, 0, "-"}, ReadCase{"+-3\\r", false, 0, "+-3"},
                      ReadCase{"nan\\r", false, 0, "nan"}, ReadCase{"inf\\r", false, 0, "inf"}));

TEST(ReadFloatLimits, NumbersBeyondSinglePrecisionAreInfinite) {
  // The largest float is about 3.4e38, so 1e39 overflows. The length still covers the whole text,
  // sign included: "-1e39" is 5 characters.
  EXPECT_EQ(scan_decimal("1e39").value, std::numeric_limits<float>::infinity());
  EXPECT_EQ(scan_decimal("-1e39").value, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(scan_decimal("-1e39").length, 5u);
}

TEST(LineInput, BlankLinesAreSkippedAndTwoNumbersFeedTwoReads) {
  TestMachine m("\\r  \\r7 8\\r");
  m.start_graphics();
  float first = 0;
  float second = 0;
  ASSERT_EQ(platform::scanf("%f", &first), 1);
  // No new line is needed here: the 8 is still waiting in the line that gave the 7.
  ASSERT_EQ(platform::scanf("%f", &second), 1);
  EXPECT_EQ(first, 7.0f);
  EXPECT_EQ(second, 8.0f);
}

TEST(LineInput, ANonNumberFailsEveryLaterReadAtOnce) {
  TestMachine m("x1\\r");  // no further keys: a read that waited would stop the run
  m.start_graphics();
  float value = 0;
  EXPECT_EQ(platform::scanf("%f", &value), 0);
  // The x stays unread, so the second read meets it again and returns 0 without waiting for a key.
  EXPECT_EQ(m.run([&] { EXPECT_EQ(platform::scanf("%f", &value), 0); }), std::nullopt);
}

TEST(LineInput, EditingKeysShapeTheLine) {
  // "13" Backspace "2" gives 12; Esc throws away "99"; a key without a character is refused.
  TestMachine m("13\\b2\\r99\\e5{F1}6\\r");
  m.start_graphics();
  float value = 0;
  ASSERT_EQ(platform::scanf("%f", &value), 1);
  EXPECT_EQ(value, 12.0f);
  ASSERT_EQ(platform::scanf("%f", &value), 1);
  EXPECT_EQ(value, 56.0f);
}

TEST(LineInput, EchoIsDrawnAtTheCursorAndErasedByBackspace) {
  TestMachine m("7\\b8\\r");
  m.start_graphics();
  platform::printf("Q=");
  float value = 0;
  platform::scanf("%f", &value);
  EXPECT_EQ(value, 8.0f);
  // "Q=8" stands in cells 0..2 of the first line; the cursor moved to the second line.
  EXPECT_LT(m.count(16, 0, 23, 15, 0), 8 * 16) << "the 8 lit in cell 2";
  // A text cell is 8 by 16 pixels, so cell 3 covers x = 24 to 31, and all 128 of its pixels must
  // have colour 0. In cell 2 fewer than 128 means that something is drawn.
  EXPECT_EQ(m.count(24, 0, 31, 15, 0), 8 * 16) << "nothing after \"Q=8\"";
  EXPECT_EQ(m.machine.console.row, 1);
  EXPECT_EQ(m.machine.console.column, 0);
}

TEST(LineInput, ALineHoldsAtMost512BytesWithItsEnd) {
  TestMachine m(std::string(600, '1') + "\\r");
  m.start_graphics();
  // The line end takes one of the 512 bytes, which leaves 511 of the 600 typed characters.
  EXPECT_EQ(rest_of_line().size(), 511u);
}

TEST(Keyboard, KeysWithoutACharacterGiveZeroThenTheScanCode) {
  TestMachine m("{F1}a{Del}");
  m.start_graphics();
  EXPECT_NE(kbhit(), 0);
  EXPECT_NE(kbhit(), 0) << "kbhit does not consume";
  // F1 and Del take two calls each, the zero and then the code, and 'a' takes one, so five calls
  // empty the keyboard.
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x3B);
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x53);
  EXPECT_EQ(kbhit(), 0);
}

TEST(Keyboard, GetchWaitsForTheNextScriptedKeyAndDelayKeepsTime) {
  TestMachine m("{at 1500}q");
  m.start_graphics();
  delay(200);
  EXPECT_EQ(m.now_ms(), 200u);
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(getch(), 'q');
  // Waiting moves the clock to the time of the scripted key, from 200 to 1500 ms, and not beyond
  // it.
  EXPECT_EQ(m.now_ms(), 1500u);
  delay(0);
  EXPECT_EQ(m.now_ms(), 1500u);
}

TEST(Console, TextGoesToTheTerminalWithoutGraphicsAsUtf8) {
  static constexpr auto kWord = platform::cp866::encode(u8"Вiд");
  TestMachine m;
  // The word is held in code page 866 and must reach the terminal as UTF-8. No graphics are
  // started here, which is what sends the text there.
  platform::printf("Graphics error:%s\n", kWord.c_str());
  platform::printf("100%%");
  EXPECT_EQ(m.terminal(), "Graphics error:Вiд\n100%");
}

TEST(Console, EndOfTerminalInputCountsAsAKey) {
  TestMachine m("", std::nullopt, "k");
  EXPECT_EQ(getch(), 'k');
  EXPECT_EQ(getch(), 0);
}

TEST(Console, TerminalLinesEndAtTheirLineEndOrAtTheEndOfInput) {
  TestMachine m("", std::nullopt, std::string(600, '1') + "\n7\n\n 8");
  EXPECT_EQ(rest_of_line(), std::string(511, '1')) << "a long line keeps what the buffer holds";
  float value = 0;
  EXPECT_EQ(platform::scanf("%f", &value), 1);
  EXPECT_EQ(value, 7.0f) << "the rest of the long line was dropped";
  EXPECT_EQ(platform::scanf("%f", &value), 1) << "an empty line is skipped as blank";
  EXPECT_EQ(value, 8.0f);
  EXPECT_EQ(platform::getchar(), '\n') << "the last line gets its line end";
  EXPECT_EQ(platform::getchar(), -1);
  // At the end of input the result is -1, unlike the 0 for text that is not a number.
  EXPECT_EQ(platform::scanf("%f", &value), -1);
}

TEST(Console, TextScrollsUpBelowTheLastLine) {
  TestMachine m;
  m.start_graphics();
  platform::printf("top");
  for (int i = 0; i < 30; ++i)
    platform::printf("\n");
  EXPECT_EQ(m.machine.console.row, 29);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(m.pixel(x, y), 0) << "the first line scrolled away";
}

TEST(Random, FollowsTheLinearCongruentialGenerator) {
  TestMachine m;
  EXPECT_EQ(platform::rand(), 346);
  EXPECT_EQ(platform::rand(), 130);
  platform::srand(0);
  // After seed 0 the first number is 0, and from then on the sequence is that of a fresh machine,
  // one step behind.
  EXPECT_EQ(platform::rand(), 0);
  EXPECT_EQ(platform::rand(), 346);
  EXPECT_EQ(platform::rand(), 130);
  platform::srand(0);
  // Even random(0) uses up a number, here the 0. The next ones are scaled down and not taken
  // modulo: 346 * 640 / 32768 gives 6, and 130 * 480 / 32768 gives 1.
  EXPECT_EQ(platform::random(0), 0);
  EXPECT_EQ(platform::random(640), 6);
  EXPECT_EQ(platform::random(480), 1);
}

}  // namespace
