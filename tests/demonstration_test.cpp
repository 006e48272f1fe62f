// One demonstration (main1) driven by scripted keys: the flow prompt, the reading of Q, the
// loop of passes and the key that ends it, timed on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/demonstration/demonstration.h"
#include "src/driver/driver.h"
#include "src/platform_calls.h"
#include "tests/harness.h"

namespace {

constexpr int kKeyScriptRanOut = 3;

// The console cursor: its row and column.
struct Cursor {
  int row;
  int column;
};

bool screen_is_black(const canal_test::TestMachine& m) {
  return m.count(0) == platform::kScreenWidth * platform::kScreenHeight;
}

std::optional<int> run_main1(canal_test::TestMachine& m) {
  return m.run([] { canal::main1(); });
}

TEST(FlowPromptTest, ShowsFiveLinesWithTheCursorBehindQ) {
  canal_test::TestMachine m;  // no keys: the read of Q waits for ever
  EXPECT_EQ(run_main1(m), kKeyScriptRanOut);
  EXPECT_EQ(m.machine.console.row, 4);
  EXPECT_EQ(m.machine.console.column, 3);

  canal_test::TestMachine reference;
  reference.start_graphics();
  static constexpr auto kPrompt = canal::encode(
      u8"Введiть Q в межах вiд 0 до 30\n Вiд 0 до 25 -min\n Вiд 25 до 27 -нормальне\n"
      u8" Вiд 27 до 30 -max\n Q=");
  canal::printf(kPrompt.c_str());
  EXPECT_TRUE(std::equal(m.machine.screen.data(),
                         m.machine.screen.data() + platform::kScreenWidth * platform::kScreenHeight,
                         reference.machine.screen.data()))
      << "the prompt on a cleared screen and nothing else";
}

TEST(FlowPromptTest, GraphicsFailureReportsWaitsForAKeyAndEndsWithStatus1) {
  canal_test::TestMachine m;
  m.host.fail_display_from_call(1);
  EXPECT_EQ(run_main1(m), 1);
  EXPECT_EQ(m.terminal(), "Graphics error: Graphics hardware not detected\nPress any key to halt:");
}

// Whole passes only: the pass that a key arrives in runs to its end.
struct LoopCase {
  const char* name;
  const char* keys;
  std::uint64_t return_ms;
};

class DemonstrationLoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(DemonstrationLoopTest, ReturnsAtTheEndOfThePassTheKeyArrivedIn) {
  const LoopCase& c = GetParam();
  canal_test::TestMachine m(c.keys);
  EXPECT_EQ(run_main1(m), std::nullopt);
  EXPECT_EQ(m.now_ms(), c.return_ms);
  EXPECT_TRUE(m.machine.keys.empty()) << "the key is consumed";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DemonstrationLoopTest,
    ::testing::Values(LoopCase{"low_key_early_in_the_first_pass", R"(20\r{wait 100}x)", 20800},
                      LoopCase{"low_key_late_in_the_first_pass", R"(20\r{at 20799}x)", 20800},
                      LoopCase{"low_key_in_the_second_pass", R"(20\r{at 20801}x)", 41200},
                      LoopCase{"low_key_in_the_third_pass", R"(20\r{at 41201}x)", 61600},
                      LoopCase{"normal_every_pass_600ms", R"(26\r{at 1300}x)", 1800},
                      LoopCase{"high", R"(28\r{at 10000}x)", 10500},
                      // The typed text is read into single precision before it is classed.
                      LoopCase{"rounds_up_to_25_is_normal", R"(24.9999999\r{wait 1}x)", 400},
                      LoopCase{"rounds_down_to_27_is_normal", R"(27.0000001\r{wait 1}x)", 800},
                      LoopCase{"just_below_25_is_low", R"(24.99\r{wait 1}x)", 20900},
                      LoopCase{"just_above_27_is_high", R"(27.01\r{wait 1}x)", 10500},
                      LoopCase{"negative_is_low", R"(-5\r{wait 1}x)", 21300},
                      LoopCase{"above_30_is_high", R"(100\r{wait 1}x)", 24900},
                      LoopCase{"typed_when_the_prompt_shows", R"({at 3000}20\r{wait 1}x)", 23800},
                      // Backspace edits the line before it is read.
                      LoopCase{"edited_line", R"(2\b26\r{wait 1}x)", 600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DemonstrationTest, AKeyTypedAheadMeansNoPass) {
  canal_test::TestMachine m(R"(20\rx)");
  EXPECT_EQ(run_main1(m), std::nullopt);
  EXPECT_EQ(m.now_ms(), 0u);
  EXPECT_TRUE(m.machine.keys.empty());
  EXPECT_TRUE(screen_is_black(m)) << "the mode change cleared the prompt; no scheme followed";
}

TEST(DemonstrationTest, OnlyTheFirstCodeOfATwoCodeKeyIsConsumed) {
  canal_test::TestMachine m(R"(26\r{at 100}{F1})");
  EXPECT_EQ(run_main1(m), std::nullopt);
  EXPECT_EQ(m.now_ms(), 600u);
  ASSERT_EQ(m.machine.keys.size(), 1u);
  EXPECT_EQ(m.machine.keys.pop(), 59) << "F1's scan code is left for the menu";
}

// A line that is not a number is thrown away and Q is asked for again on a new line.
TEST(DemonstrationTest, ANonNumberLineAsksAgain) {
  canal_test::TestMachine m(R"(abc\r{at 1000}20\r{wait 100}x)");
  // Where the cursor stood during each wait.
  canal_test::Recorder<Cursor> cursor([&m](const platform::Framebuffer&) {
    return Cursor{m.machine.console.row, m.machine.console.column};
  });
  m.timeline().add_observer(cursor);
  EXPECT_EQ(run_main1(m), std::nullopt);
  EXPECT_EQ(m.now_ms(), 1000u + 20800u);
  ASSERT_FALSE(cursor.advances.empty());
  EXPECT_EQ(cursor.advances.front().from_ms, 0u);
  EXPECT_EQ(cursor.advances.front().probe.row, 6) << "the echoed line, a blank line, then \" Q=\"";
  EXPECT_EQ(cursor.advances.front().probe.column, 3);
}

// Demonstrations one after another on one machine, each ended by a key after its first pass:
// the program time at which each ends.
struct InARow {
  const char* name;
  const char* keys;
  std::vector<std::uint64_t> ends_ms;
};

class DemonstrationsInARow : public ::testing::TestWithParam<InARow> {};

TEST_P(DemonstrationsInARow, EndWhereTheirPassesDo) {
  canal_test::TestMachine m(GetParam().keys);
  for (const std::uint64_t end_ms : GetParam().ends_ms) {
    EXPECT_EQ(run_main1(m), std::nullopt);
    EXPECT_EQ(m.now_ms(), end_ms);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DemonstrationsInARow,
    ::testing::Values(
        InARow{"RepeatedNonNumberLinesAskAgainEachTime", R"(abc\r.\r-x\r26\r{wait 100}x)", {600}},
        // What follows a number on its line stays for the next demonstration's read: "abc" is
        // thrown away there and Q asked for again.
        InARow{"TextAfterANumberIsLeftForTheNextRead",
               R"(26abc\r{wait 100}x{at 2000}25\r{wait 100}y)",
               {600, 2000 + 400}},
        // The second reads 28 at once, without a new line: the low pass of 20, then the high pass
        // of 28.
        InARow{"TwoNumbersOnOneLineFeedTwoDemonstrations",
               R"(20 28\r{wait 100}x{at 25000}y)",
               {20800, 20800 + 10500}},
        // The second low demonstration's first pass is again the 20.8 s pass that starts gate 2
        // at 235 (not the 20.4 s of a later pass), and a fresh Q decides the class.
        InARow{"ANewDemonstrationStartsWithBothGatesAtTheirStartAndAFreshQ",
               R"(20\r{wait 100}x{at 21000}20\r{wait 100}y{at 42000}26\r{wait 100}z)",
               {20800, 21000 + 20800, 42000 + 600}}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole program: the title ends on the waiting Enter, the menu reads it, the prompt reads
// 20, one low pass runs, x ends it, and the menu waits for a key that never comes.
TEST(DemonstrationTest, FromTheMenuThroughOnePassBackToTheMenu) {
  canal_test::TestMachine m(R"(\r20\r{wait 100}x)", 30000);
  EXPECT_EQ(m.run([] { canal::main(); }), kKeyScriptRanOut);
  EXPECT_EQ(m.now_ms(), 20800u);
  EXPECT_EQ(m.stop_reason(), "no key left in the script");
}

}  // namespace
