// The canal scheme and its gate primitives: the regions that its outlines close and the fills
// paint, on a fresh screen and at the end of the first pass of each flow class.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/scenarios/scenarios.h"
#include "src/scheme/scheme.h"
#include "tests/harness.h"

namespace {

using canal::int16;

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kBlue = 1;
constexpr std::uint8_t kGreen = 2;
constexpr std::uint8_t kRed = 4;
constexpr std::uint8_t kBrown = 6;
constexpr std::uint8_t kLightRed = 12;

struct Point {
  int x;
  int y;
};

std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << '(' << p.x << ", " << p.y << ')';
}

// The pixels of the seed's colour reachable from it through the four direct neighbours.
class Region {
 public:
  Region(const platform::Framebuffer& screen, Point seed)
      : inside_(platform::kScreenWidth * platform::kScreenHeight, false) {
    const std::uint8_t colour = screen.at(seed.x, seed.y);
    std::vector<Point> todo{seed};
    while (!todo.empty()) {
      const Point p = todo.back();
      todo.pop_back();
      if (!platform::Framebuffer::contains(p.x, p.y) || contains(p)) continue;
      if (screen.at(p.x, p.y) != colour) continue;
      inside_[index(p)] = true;
      todo.insert(todo.end(), {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}});
    }
  }

  bool contains(Point p) const { return inside_[index(p)]; }

 private:
  static std::size_t index(Point p) {
    return static_cast<std::size_t>(p.y * platform::kScreenWidth + p.x);
  }
  std::vector<bool> inside_;
};

// Inside the water body: each reach, under both gates and both wells, and up to each tailwater
// line.
const std::vector<Point> kWaterBody = {{50, 260},  {300, 300}, {560, 330}, {155, 340},
                                       {455, 375}, {190, 265}, {490, 305}, {170, 254},
                                       {470, 296}, {15, 330},  {615, 390}};

// One point of every green outline.
const std::vector<Point> kOutlines = {
    {10, 50},   {620, 450}, {300, 50},  {10, 300},  {10, 335},  {620, 399}, {80, 220},
    {10, 225},  {150, 240}, {200, 258}, {450, 284}, {300, 251}, {500, 298}, {620, 310},
    {560, 292}, {170, 253}, {470, 295}, {180, 248}, {200, 260}, {480, 288}, {500, 300},
    {150, 195}, {160, 300}, {155, 146}, {155, 164}, {455, 187}, {455, 205}, {170, 125},
    {190, 200}, {155, 135}, {470, 168}, {455, 180}, {490, 250}};

// Inside gate bodies, wells (beside the marks), the open area above the reaches.
const std::vector<Point> kClosedInteriors = {{155, 250}, {455, 300}, {185, 251}, {185, 257},
                                             {485, 291}, {485, 297}, {300, 100}, {600, 200}};

void expect_colour(const canal_test::TestMachine& m, const std::vector<Point>& points,
                   std::uint8_t colour, const char* what) {
  for (const Point& p : points)
    EXPECT_EQ(m.pixel(p.x, p.y), colour) << what << " at " << p;
}

void expect_water_body_is_one_region(const canal_test::TestMachine& m) {
  const Region water(m.machine.screen, {610, 339});
  for (const Point& p : kWaterBody)
    EXPECT_TRUE(water.contains(p)) << "water body at " << p;
}

// Interleaved brown: brown and black pixels alternate, and nothing else lies in the band.
void expect_ground_band_interleaved(const canal_test::TestMachine& m) {
  int brown = 0;
  int black = 0;
  for (int y = 420; y < 440; ++y) {
    for (int x = 300; x < 340; ++x) {
      const std::uint8_t c = m.pixel(x, y);
      brown += c == kBrown;
      black += c == kBlack;
    }
  }
  EXPECT_EQ(brown + black, 800);
  EXPECT_EQ(brown, 400);
  EXPECT_EQ(m.pixel(20, 440) == kBrown || m.pixel(21, 440) == kBrown, true) << "left end";
}

void expect_marks_red(const canal_test::TestMachine& m) {
  for (int x = 181; x <= 199; ++x)
    EXPECT_EQ(m.pixel(x, 254), kRed) << "mark 1 at x " << x;
  for (int x = 481; x <= 499; ++x)
    EXPECT_EQ(m.pixel(x, 294), kRed) << "mark 2 at x " << x;
}

class SchemeTest : public ::testing::Test {
 protected:
  SchemeTest() { m.start_graphics(); }
  canal_test::TestMachine m;
};

TEST_F(SchemeTest, FreshSchemeShowsItsRegions) {
  canal_test::draw_scheme_of(canal_test::start_state());

  expect_water_body_is_one_region(m);
  expect_ground_band_interleaved(m);
  expect_colour(m, kOutlines, kGreen, "outline");
  expect_marks_red(m);
  expect_colour(m, kClosedInteriors, kBlack, "interior");
  expect_colour(m, {{80, 225}, {140, 236}, {400, 265}, {449, 283}, {600, 300}, {619, 309}}, kBlack,
                "wedge");
  expect_colour(m, {{155, 155}, {455, 196}}, kBlack, "regulator");
  EXPECT_EQ(m.machine.draw.colour, kGreen);
  EXPECT_EQ(m.machine.draw.fill_style, 9);
  EXPECT_EQ(m.machine.draw.fill_colour, kBrown);
  EXPECT_EQ(m.now_ms(), 0u);
}

// Gate 2 follows the gate state; gate 1's body stays at its start and only its stem follows.
TEST_F(SchemeTest, GatesDrawnFromTheGateState) {
  canal::PassState s = canal_test::start_state();
  s.y1 = 231;
  s.y2 = 356;
  s.y12 = 170;
  canal_test::draw_scheme_of(s);

  EXPECT_EQ(m.pixel(452, 231), kGreen);
  EXPECT_EQ(m.pixel(452, 356), kGreen);
  EXPECT_EQ(m.pixel(452, 360), kBlue) << "under the gate";
  EXPECT_EQ(m.pixel(455, 230), kGreen) << "stem down to the top";
  EXPECT_EQ(m.pixel(452, 195), kBlack);
  EXPECT_EQ(m.pixel(155, 170), kGreen) << "stem down to y12";
  EXPECT_EQ(m.pixel(155, 194), kBlack) << "no stem below y12 inside the open area";
  EXPECT_EQ(m.pixel(152, 195), kGreen) << "gate 1 body at its start";
  EXPECT_EQ(m.pixel(152, 170), kBlack);
  expect_water_body_is_one_region(m);
}

TEST_F(SchemeTest, GatePrimitivesDrawInTheCurrentColour) {
  canal::setcolor(5);
  canal::leva(450, 212, 337);
  canal::tricky(212);
  canal::leva1(150, 170, 295);
  canal::tricky1(170);
  expect_colour(m, {{450, 212}, {460, 337}, {455, 205}, {455, 212}}, 5, "gate 2");
  expect_colour(m, {{150, 170}, {160, 295}, {155, 164}, {155, 169}}, 5, "gate 1");
  EXPECT_EQ(m.pixel(455, 204), kBlack) << "stem starts at the regulator's foot";
  EXPECT_EQ(m.pixel(155, 163), kBlack);
  EXPECT_EQ(m.pixel(455, 250), kBlack) << "body outline only";
}

// The scheme redrawn over a pass keeps what the scenario left in the wedges and regulators.
// The wedge rows drew over the surface lines; the redrawn lines part wedge and water body again.
TEST_F(SchemeTest, RedrawKeepsWedgeWaterAndFilledRegulators) {
  canal::PassState s = canal_test::start_state();
  canal_test::draw_scheme_of(s);
  canal::low_flow(10, s);
  canal_test::draw_scheme_of(s);

  expect_colour(m, {{155, 155}, {455, 196}}, kLightRed, "regulator");
  const std::vector<Point> wedge_water = {
      {140, 237}, {20, 225}, {400, 270}, {230, 260}, {600, 300}};
  expect_colour(m, wedge_water, kBlue, "wedge water");
  expect_water_body_is_one_region(m);
  const Region water(m.machine.screen, {610, 339});
  for (const Point& p : wedge_water)
    EXPECT_FALSE(water.contains(p)) << "apart at " << p;
  EXPECT_EQ(m.pixel(80, 220), kGreen) << "upper level line redrawn";
  EXPECT_EQ(m.pixel(452, 231), kGreen) << "gate 2 where the pass left it";
}

// --- the picture at the end of each class's first pass --------------------------------------

struct FirstPassCase {
  const char* name;
  float q;
  std::vector<Point> blue_wedge;     // water rows the scenario left
  std::vector<Point> black_wedge;    // wedge pixels nothing filled or a drop blackened
  std::vector<Point> regulators_on;  // filled light red
  std::vector<Point> regulators_off;
  bool upper_level_line_blanked;
};

class FirstPassTest : public SchemeTest, public ::testing::WithParamInterface<FirstPassCase> {};

TEST_P(FirstPassTest, RegionsAtTheEndOfThePass) {
  const FirstPassCase& c = GetParam();
  canal::PassState s = canal_test::start_state();
  canal_test::draw_scheme_of(s);
  if (canal::is_low_flow(c.q)) canal::low_flow(c.q, s);
  if (canal::is_normal_flow(c.q)) canal::normal_flow(c.q, s);
  if (canal::is_high_flow(c.q)) canal::high_flow(c.q, s);

  expect_water_body_is_one_region(m);
  expect_colour(m, c.blue_wedge, kBlue, "wedge water");
  expect_colour(m, c.black_wedge, kBlack, "wedge");
  expect_ground_band_interleaved(m);
  expect_colour(m, c.regulators_on, kLightRed, "engaged regulator");
  expect_colour(m, c.regulators_off, kBlack, "idle regulator");
  expect_colour(m, kClosedInteriors, kBlack, "interior");
  expect_marks_red(m);
  std::vector<Point> outlines = kOutlines;
  if (c.upper_level_line_blanked) {
    std::erase_if(outlines, [](const Point& p) { return p.y == 220; });
    expect_colour(m, {{11, 220}, {80, 220}, {149, 220}}, kBlack, "blanked level line");
    expect_colour(m, {{10, 220}, {150, 220}}, kGreen, "level line ends");
  }
  expect_colour(m, outlines, kGreen, "outline");
}

INSTANTIATE_TEST_SUITE_P(
    Classes, FirstPassTest,
    ::testing::Values(
        FirstPassCase{
            "low",
            20,
            {{140, 237}, {13, 225}, {400, 270}, {214, 259}, {300, 258}, {610, 294}, {610, 298}},
            {{80, 224}, {300, 252}, {300, 257}, {610, 293}, {205, 255}},
            {{155, 155}, {455, 196}},
            {},
            true},
        FirstPassCase{"normal",
                      26,
                      {{140, 237}, {13, 225}, {214, 259}, {300, 258}, {300, 256}, {610, 299}},
                      {{80, 224}, {300, 255}, {610, 298}, {610, 293}, {205, 255}},
                      {},
                      {{155, 155}, {455, 196}},
                      false},
        FirstPassCase{"high",
                      28,
                      {{140, 237}, {13, 225}, {214, 259}, {300, 258}, {610, 299}},
                      {{80, 224}, {300, 252}, {300, 257}, {610, 298}, {205, 255}},
                      {{155, 155}},
                      {{455, 196}},
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
