// The low, normal and high scenarios, each played on a freshly drawn scheme: how long a pass
// lasts, the gate state and the settings it leaves, and what the next pass finds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "src/scenarios/scenarios.h"
#include "src/scheme/scheme.h"
#include "tests/harness.h"

namespace {

using canal::PassState;

constexpr float kInf = std::numeric_limits<float>::infinity();

using Scenario = int (*)(float, PassState&);

class ScenarioTest : public ::testing::Test {
 protected:
  ScenarioTest() { m.start_graphics(); }

  // One pass as main1 plays it for a Q of the scenario's class; returns its program time.
  std::uint64_t pass(Scenario scenario, float q) {
    const std::uint64_t start = m.now_ms();
    canal_test::draw_scheme_of(s);
    scenario(q, s);
    return m.now_ms() - start;
  }

  // Room for the longest pass of the tables, a middle rise by Q of 32753 rows.
  canal_test::TestMachine m{"", 10 * 3600 * 1000};
  PassState s = canal_test::start_state();
  // The line thickness in force during each pause.
  canal_test::Recorder<int> thickness{
      [this](const platform::Framebuffer&) { return m.machine.draw.line_thickness; }};
};

TEST(FlowClassTest, TwentyFiveAndTwentySevenAreNormal) {
  struct Case {
    float q;
    bool low;
    bool normal;
    bool high;
  };
  const Case cases[] = {
      {24.99f, true, false, false}, {25.0f, false, true, false},  {26.0f, false, true, false},
      {27.0f, false, true, false},  {27.01f, false, false, true}, {-5.0f, true, false, false},
      {100.0f, false, false, true}, {-kInf, true, false, false},  {kInf, false, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(canal::is_low_flow(c.q), c.low) << "Q = " << c.q;
    EXPECT_EQ(canal::is_normal_flow(c.q), c.normal) << "Q = " << c.q;
    EXPECT_EQ(canal::is_high_flow(c.q), c.high) << "Q = " << c.q;
  }
}

struct PassTimeCase {
  const char* name;
  Scenario scenario;
  float q;
  std::uint64_t first_ms;
  std::uint64_t second_ms;
};

class PassTimeTest : public ScenarioTest, public ::testing::WithParamInterface<PassTimeCase> {};

TEST_P(PassTimeTest, PausesOfTheFirstAndTheSecondPass) {
  const PassTimeCase& c = GetParam();
  EXPECT_EQ(pass(c.scenario, c.q), c.first_ms);
  EXPECT_EQ(pass(c.scenario, c.q), c.second_ms);
}

// Low: 92 gate steps (88 from the second pass on), 28 level rows, 36 wedge rows (37 with a
// fractional Q, more below 0) and two blinks. High: 9.5 s and 200 ms a row of the middle rise.
INSTANTIATE_TEST_SUITE_P(
    Flows, PassTimeTest,
    ::testing::Values(PassTimeCase{"low_0", canal::low_flow, 0.0f, 20800, 20400},
                      PassTimeCase{"low_10", canal::low_flow, 10.0f, 20800, 20400},
                      PassTimeCase{"low_10_5", canal::low_flow, 10.5f, 20900, 20500},
                      PassTimeCase{"low_24", canal::low_flow, 24.0f, 20800, 20400},
                      PassTimeCase{"low_24_99", canal::low_flow, 24.99f, 20900, 20500},
                      PassTimeCase{"low_minus_5", canal::low_flow, -5.0f, 21300, 20900},
                      PassTimeCase{"low_minus_5_5", canal::low_flow, -5.5f, 21300, 20900},
                      PassTimeCase{"normal_25", canal::normal_flow, 25.0f, 400, 400},
                      PassTimeCase{"normal_25_5", canal::normal_flow, 25.5f, 600, 600},
                      PassTimeCase{"normal_26", canal::normal_flow, 26.0f, 600, 600},
                      PassTimeCase{"normal_27", canal::normal_flow, 27.0f, 800, 800},
                      PassTimeCase{"high_27_5", canal::high_flow, 27.5f, 10500, 10500},
                      PassTimeCase{"high_28", canal::high_flow, 28.0f, 10500, 10500},
                      PassTimeCase{"high_29", canal::high_flow, 29.0f, 10700, 10700},
                      PassTimeCase{"high_30", canal::high_flow, 30.0f, 10900, 10900},
                      PassTimeCase{"high_100", canal::high_flow, 100.0f, 24900, 24900},
                      PassTimeCase{"high_1e9", canal::high_flow, 1e9f, 6560100, 6560100}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  Scenario scenario;
  float q;
  int y1, y2, y12, y23;  // after the first pass; x1 and x12 never change
  int colour;
  int thickness;
  bool light_red_fill;  // fill style 1 in colour 12 left by a regulator engagement
};

class PassEndTest : public ScenarioTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PassEndTest, GateStateAndSettingsLeftForTheNextPass) {
  const EndCase& c = GetParam();
  pass(c.scenario, c.q);
  EXPECT_EQ(s.x1, canal_test::start_state().x1);
  EXPECT_EQ(s.y1, c.y1);
  EXPECT_EQ(s.y2, c.y2);
  EXPECT_EQ(s.x12, canal_test::start_state().x12);
  EXPECT_EQ(s.y12, c.y12);
  EXPECT_EQ(s.y23, c.y23);
  const platform::DrawState& draw = m.machine.draw;
  EXPECT_EQ(draw.colour, c.colour);
  EXPECT_EQ(draw.line_style, 0);
  EXPECT_EQ(draw.line_thickness, c.thickness);
  if (c.light_red_fill) {
    EXPECT_EQ(draw.fill_style, 1);
    EXPECT_EQ(draw.fill_colour, 12);
  } else {
    EXPECT_EQ(draw.fill_style, 9) << "the scheme's ground fill";
    EXPECT_EQ(draw.fill_colour, 6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flows, PassEndTest,
    ::testing::Values(EndCase{"low", canal::low_flow, 20.0f, 231, 356, 195, 320, 0, 1, true},
                      EndCase{"normal", canal::normal_flow, 26.0f, 235, 360, 195, 320, 1, 0, false},
                      EndCase{"high", canal::high_flow, 28.0f, 235, 360, 195, 320, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The thickness value each step is drawn with follows from where the scenario sets it.
TEST_F(ScenarioTest, LowPassDrawsLevelRunsAndGate1RaiseWithThicknessZero) {
  m.timeline().add_observer(thickness);
  pass(canal::low_flow, 10.0f);
  ASSERT_FALSE(thickness.advances.empty());
  for (const auto& pause : thickness.advances) {
    // Lower drop, then middle rise, blink 1, gate 1 raise and middle drop.
    const bool zero = (pause.from_ms >= 4500 && pause.from_ms < 5500) ||
                      (pause.from_ms >= 8900 && pause.from_ms < 15200);
    EXPECT_EQ(pause.probe, zero ? 0 : 1) << "pause from " << pause.from_ms << " ms";
  }
}

TEST_F(ScenarioTest, HighPassDrawsUntilTheUpperWedgeFillWithThicknessZero) {
  m.timeline().add_observer(thickness);
  pass(canal::high_flow, 28.0f);
  ASSERT_FALSE(thickness.advances.empty());
  for (const auto& pause : thickness.advances) {
    EXPECT_EQ(pause.probe, pause.from_ms < 5900 ? 0 : 1) << "pause from " << pause.from_ms;
  }
}

// The second scheme finds gate 2 where the first pass left it and the regulators filled.
TEST_F(ScenarioTest, SecondLowPassDrawsOverTheFirst) {
  pass(canal::low_flow, 20.0f);
  EXPECT_EQ(m.pixel(80, 220), 0) << "upper level line blanked by the upper drop";
  canal_test::draw_scheme_of(s);
  EXPECT_EQ(m.pixel(80, 220), 2) << "redrawn";
  EXPECT_EQ(m.pixel(155, 155), 12);
  EXPECT_EQ(m.pixel(455, 196), 12);
  EXPECT_EQ(m.pixel(452, 231), 2) << "gate 2's top edge at 231";
  EXPECT_EQ(m.pixel(455, 231), 2) << "its stem down to it";
  canal::low_flow(20.0f, s);
  EXPECT_EQ(s.y1, 231);
  EXPECT_EQ(s.y2, 356);
  EXPECT_EQ(s.y12, 195);
  EXPECT_EQ(s.y23, 320);
}

TEST_F(ScenarioTest, NormalAndHighPassesNeverTouchGate2OrRegulator2) {
  pass(canal::high_flow, 29.0f);
  pass(canal::high_flow, 29.0f);
  EXPECT_EQ(m.pixel(455, 196), 0);
  EXPECT_EQ(m.pixel(155, 155), 12);
  EXPECT_EQ(m.pixel(452, 235), 2);
  EXPECT_EQ(m.pixel(452, 234), 0);
}

// A negative first row of the middle wedge lies below row 0 and runs right across gate 2.
TEST_F(ScenarioTest, NegativeQDrawsMiddleRowsRightOfGate2) {
  pass(canal::low_flow, -3.0f);
  EXPECT_EQ(m.pixel(478, 286), 1);
  EXPECT_EQ(m.pixel(479, 286), 0);
  EXPECT_EQ(m.pixel(468, 285), 1);
  EXPECT_EQ(m.pixel(469, 285), 0);
}

// Without a flood of the lower wedge, normal flow shows the lower reach's water up to y 299.
TEST_F(ScenarioTest, NormalPassFillsTheLowerReachOnlyToY299) {
  pass(canal::normal_flow, 25.0f);
  EXPECT_EQ(m.pixel(610, 299), 1);
  EXPECT_EQ(m.pixel(610, 298), 0);
  EXPECT_EQ(m.pixel(610, 293), 0);
}

}  // namespace
