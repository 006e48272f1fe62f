// Hostile lines typed at the flow prompt: none crashes, hangs or loses a later line.
#include <gtest/gtest.h>

#include <string>

#include "src/demonstration/demonstration.h"
#include "tests/harness.h"

namespace {

using canal_test::TestMachine;

// Pass lengths in program time for the flow classes of the lines below.
constexpr std::uint64_t kLowWholeMs = 20800;
constexpr std::uint64_t kNormalQ26Ms = 600;
constexpr std::uint64_t kNormalQ25Ms = 400;
// Infinite Q: the middle rise by Q saturates at the counter's last value, rows 15 to 32767.
constexpr std::uint64_t kHighInfiniteMs = 6560100;
// Minus infinity: the middle wedge fill from trunc(Q) starts at -32768 and runs to row 24.
constexpr std::uint64_t kLowMinusInfiniteMs = 3297600;

struct HostileLine {
  const char* name;
  std::string typed;  // key script of the line, without its Enter
  bool asks_again;    // no number: the prompt asks again, and "26" is typed next
  std::uint64_t pass_ms;
  const char* unread;  // what the demonstration leaves unread of the last line
};

class HostileQ : public ::testing::TestWithParam<HostileLine> {};

TEST_P(HostileQ, PlaysADefinedPassAndKeepsTheRest) {
  // A key at 1 ms, after the first pass has begun, ends the demonstration after that pass.
  const HostileLine& c = GetParam();
  // The longest passes, of an infinite Q, run beyond the default hour of program time.
  TestMachine m(c.typed + "\\r" + (c.asks_again ? "26\\r" : "") + "{at 1}x", kHighInfiniteMs);
  EXPECT_EQ(m.run([] { canal::main1(); }), std::nullopt);
  EXPECT_EQ(m.now_ms(), c.pass_ms);
  const auto& console = m.machine.console;
  EXPECT_EQ(console.line_buffer.substr(console.line_read), c.unread);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HostileQ,
    ::testing::Values(HostileLine{"Empty", "", true, kNormalQ26Ms, "\n"},
                      HostileLine{"BlanksOnly", "   \\t ", true, kNormalQ26Ms, "\n"},
                      HostileLine{"Letters", "abc", true, kNormalQ26Ms, "\n"},
                      HostileLine{"NanWord", "nan", true, kNormalQ26Ms, "\n"},
                      HostileLine{"InfWord", "inf", true, kNormalQ26Ms, "\n"},
                      HostileLine{"Overflow", "1e39", false, kHighInfiniteMs, "\n"},
                      HostileLine{"NegativeOverflow", "-1e39", false, kLowMinusInfiniteMs, "\n"},
                      HostileLine{"Underflow", "1e-50", false, kLowWholeMs, "\n"},
                      HostileLine{"SixHundredDigits", std::string(600, '1'), false, kHighInfiniteMs,
                                  "\n"},
                      HostileLine{"ControlCharacters", "\\x01\\x02\\x7f", true, kNormalQ26Ms, "\n"},
                      // Taken into the line, DEL would end the number at 2: a low pass.
                      HostileLine{"DeleteBetweenDigits", "2\\x7F6", false, kNormalQ26Ms, "\n"},
                      HostileLine{"Cyrillic", "Жовтень", true, kNormalQ26Ms, "\n"},
                      HostileLine{"DecimalComma", "2,5", false, kLowWholeMs, ",5\n"},
                      HostileLine{"TrailingPoint", "25.", false, kNormalQ25Ms, "\n"},
                      HostileLine{"LonePoint", ".", true, kNormalQ26Ms, "\n"},
                      HostileLine{"LoneMinus", "-", true, kNormalQ26Ms, "\n"},
                      HostileLine{"TwoSigns", "+-3", true, kNormalQ26Ms, "\n"},
                      HostileLine{"TwoNumbers", "20 28", false, kLowWholeMs, " 28\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
