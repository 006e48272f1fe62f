// The regulation steps, each run on its own on an otherwise empty screen: the rows they draw,
// their pauses, the settings and the gate state they leave.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "src/scheme/scheme.h"
#include "src/steps/steps.h"
#include "tests/harness.h"

namespace {

using canal::Gate;
using canal::int16;
using canal::PassState;
using canal::Reach;

// Used as Q, infinity checks that a loop ends at the limit of its 16-bit counter. NaN makes every
// ordering comparison false, so a loop that runs while its index is below NaN draws nothing.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The screen as it stood during each pause, in order.
using PauseRecorder = canal_test::Recorder<platform::Framebuffer>;

// Returns by value on purpose: the recorder must keep the picture of that moment, while a
// reference would show the final screen for every pause.
platform::Framebuffer copy_of(const platform::Framebuffer& screen) {
  return screen;
}

// The x range of the pixels of `colour` in row y; left > right when there is none.
struct Span {
  // Both ends are inclusive, so a span holds right - left + 1 pixels and {149, 149} is a single
  // pixel.
  int left;
  int right;
  bool operator==(const Span&) const = default;
};

// Lets a failed EXPECT_EQ print a span as [351, 449] instead of raw bytes. GoogleTest finds it by
// argument-dependent lookup, so it has to stay in the namespace of Span.
std::ostream& operator<<(std::ostream& out, const Span& s) {
  return out << '[' << s.left << ", " << s.right << ']';
}

Span span_of(const platform::Framebuffer& screen, int y, std::uint8_t colour) {
  // The ends start crossed, so the first matching pixel sets both. A row without the colour
  // returns {kScreenWidth, -1}. Gaps between the outermost pixels go unnoticed, so a test that
  // cares about them also counts pixels.
  Span span{platform::kScreenWidth, -1};
  for (int x = 0; x < platform::kScreenWidth; ++x) {
    if (screen.at(x, y) != colour) continue;
    span.left = std::min(span.left, x);
    span.right = std::max(span.right, x);
  }
  return span;
}

// Rows (top to bottom) that hold any pixel of `colour`.
std::vector<int> rows_of(const platform::Framebuffer& screen, std::uint8_t colour) {
  std::vector<int> rows;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    // An empty span keeps its right end at -1, and any match makes it 0 or more.
    if (span_of(screen, y, colour).right >= 0) rows.push_back(y);
  }
  return rows;
}

// The steps take no machine argument; what they do is read back from `m`: the pixels, the drawing
// state and the simulated clock. A test sets up the state, calls record_pauses() if it needs the
// pictures in between, runs a step, then inspects `m` and `s`. The parameterised suites below
// derive from this class, so they all begin with graphics started and a fresh PassState.
class StepsTest : public ::testing::Test {
 protected:
  StepsTest() { m.start_graphics(); }

  // Keeps a copy of the screen for every pause from now on.
  void record_pauses() { m.timeline().add_observer(recorder); }

  const platform::Framebuffer& screen() const { return m.machine.screen; }

  // Long enough for the longest middle rise by Q, 32753 rows of 200 ms.
  canal_test::TestMachine m{"", 10 * 3600 * 1000};
  PauseRecorder recorder{copy_of};
  PassState s = canal_test::start_state();
};

// --- wedge fill -----------------------------------------------------------------------------

struct WedgeCase {
  const char* name;
  Reach reach;
  // The inclusive right end, shared by all rows. Row 0 is only this one pixel, so it equals
  // left_ends[0].
  int right;
  // The y of row 0. Row i lies at base - i, because y grows downwards while the wedge fills
  // upwards: middle row 10 is at 283 - 10 = 273.
  int base;
  std::vector<int> left_ends;  // of rows 0, 1, 2, ...
};

class WedgeRowsTest : public StepsTest, public ::testing::WithParamInterface<WedgeCase> {};

TEST_P(WedgeRowsTest, EachRowRunsFromItsLeftEndToTheReachsRightEnd) {
  const WedgeCase& c = GetParam();
  // The bound is exclusive and a float, so passing the number of rows draws exactly rows 0 to size
  // - 1.
  const auto rows = static_cast<float>(c.left_ends.size());
  canal::wedge_fill(c.reach, 0, rows, 0, s.i);

  // The sum of the row widths. Since span_of() sees only the outermost pixels, comparing the total
  // with the blue pixels on the screen rules out both holes inside a row and strays elsewhere.
  int expected_pixels = 0;
  for (std::size_t i = 0; i < c.left_ends.size(); ++i) {
    const int y = c.base - static_cast<int>(i);
    // The parentheses around Span{...} are needed: the preprocessor would otherwise split the
    // macro argument at the comma inside the braces.
    EXPECT_EQ(span_of(screen(), y, canal::kBlue), (Span{c.left_ends[i], c.right})) << "row " << i;
    expected_pixels += c.right - c.left_ends[i] + 1;
  }
  EXPECT_EQ(m.count(canal::kBlue), expected_pixels) << "nothing but the rows";
  // A pause length of 0 must leave the clock where it was.
  EXPECT_EQ(m.now_ms(), 0u);
}

// The left ends move by a fraction of a pixel more than a whole step and are cut to whole pixels,
// so the step varies. In the middle reach it is about 9.8 pixels a row: row 1 starts at 439 (449 -
// 9.8), row 5 at 400 (449 - 49) and row 24 at 214 (449 - 235.2).
INSTANTIATE_TEST_SUITE_P(
    Reaches, WedgeRowsTest,
    ::testing::Values(
        WedgeCase{"upper",
                  Reach::upper,
                  149,
                  238,
                  {149, 138, 128, 117, 107, 96, 86, 75, 65, 54, 44, 33, 23, 12}},
        WedgeCase{"middle", Reach::middle, 449, 283, {449, 439, 429, 419, 409, 400, 390, 380, 370,
                                                      360, 351, 341, 331, 321, 312, 302, 292, 282,
                                                      272, 263, 253, 243, 233, 224, 214}},
        WedgeCase{"lower",
                  Reach::lower,
                  619,
                  309,
                  {619, 608, 598, 587, 577, 566, 556, 545, 535, 524, 514, 503}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoundCase {
  const char* name;
  float q;
  std::vector<int> rows;  // y of the rows drawn, top to bottom
  // 100 ms for each row drawn, so the clock also counts rows independently of the picture.
  std::uint64_t ms;
};

class WedgeBoundTest : public StepsTest, public ::testing::WithParamInterface<BoundCase> {};

// The middle wedge below Q: the row index is compared with Q in floating point.
TEST_P(WedgeBoundTest, DrawsTheRowsBelowQWithAPauseEach) {
  const BoundCase& c = GetParam();
  canal::wedge_fill(Reach::middle, 0, c.q, 100, s.i);
  EXPECT_EQ(rows_of(screen(), canal::kBlue), c.rows);
  EXPECT_EQ(m.now_ms(), c.ms);
}

// Both ends are included, and the result is empty when top is greater than bottom. The order
// matches that of rows_of(), so the two vectors can be compared directly.
std::vector<int> rows_between(int top, int bottom) {
  std::vector<int> rows;
  for (int y = top; y <= bottom; ++y)
    rows.push_back(y);
  return rows;
}

// Q = 10 draws indices 0 to 9, y 283 up to 274. Q = 10.2 also draws index 10, because 10 < 10.2,
// which adds y 273 and another 100 ms. A version that cut Q to an integer first would lose that
// row. Zero, negative and NaN bounds admit no index at all.
INSTANTIATE_TEST_SUITE_P(Bounds, WedgeBoundTest,
                         ::testing::Values(BoundCase{"Q10", 10.0f, rows_between(274, 283), 1000},
                                           BoundCase{"Q10_2", 10.2f, rows_between(273, 283), 1100},
                                           BoundCase{"Q24_9", 24.9f, rows_between(259, 283), 2500},
                                           BoundCase{"Q0", 0.0f, {}, 0},
                                           BoundCase{"Qminus3", -3.0f, {}, 0},
                                           BoundCase{"NaN", kNaN, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepsTest, WedgeFillFromTruncatedQDrawsUpToRow24) {
  // trunc16(10.5) is 10 and the bound 25 is exclusive, so indices 10 to 24 are drawn: 15 rows, y
  // 273 up to 259, taking 1500 ms.
  canal::wedge_fill(Reach::middle, canal::trunc16(10.5f), 25, 100, s.i);
  EXPECT_EQ(rows_of(screen(), canal::kBlue), rows_between(259, 273));
  // Row 10 has the same left end, 351, as in a fill from row 0: the position depends on the index,
  // not on where the fill began.
  EXPECT_EQ(span_of(screen(), 273, canal::kBlue), (Span{351, 449}));
  EXPECT_EQ(m.now_ms(), 1500u);
}

// Rows with a negative index lie below row 0 and run rightwards from x 449.
TEST_F(StepsTest, WedgeRowsOfNegativeIndexRunRightOfTheRightEnd) {
  // trunc16(-3.7) is -3, and the bound -2 leaves that index alone. Its y is 283 + 3 = 286, and its
  // moving end lies about 3 * 9.8 = 29 pixels to the right of 449, at 478.
  canal::wedge_fill(Reach::middle, canal::trunc16(-3.7f), -2, 0, s.i);
  EXPECT_EQ(rows_of(screen(), canal::kBlue), rows_between(286, 286));
  EXPECT_EQ(span_of(screen(), 286, canal::kBlue), (Span{449, 478}));
}

TEST_F(StepsTest, WedgeFillStopsAfterRow32767InsteadOfWrapping) {
  // These rows lie far above the screen, so the clock is the only evidence: two pauses, for 32766
  // and 32767. With an infinite bound, a counter that wrapped to -32768 would never end the loop.
  canal::wedge_fill(Reach::middle, 32766, kInf, 100, s.i);
  EXPECT_EQ(m.now_ms(), 200u);
}

TEST_F(StepsTest, WedgeFillLeavesBlueAndThicknessOneEvenWithoutARow) {
  // Colour 4 and thickness 0 differ from the values expected below, so those can only have been
  // set by wedge_fill(). Its start and bound are both 3, which leaves no row to draw.
  canal::setcolor(4);
  canal::setlinestyle(0, 0, 0);
  canal::wedge_fill(Reach::upper, 3, 3, 100, s.i);
  EXPECT_EQ(m.count(canal::kBlue), 0);
  EXPECT_EQ(m.machine.draw.colour, canal::kBlue);
  EXPECT_EQ(m.machine.draw.line_style, 0);
  EXPECT_EQ(m.machine.draw.line_thickness, 1);
  EXPECT_EQ(m.now_ms(), 0u);
}

TEST(Trunc16Test, TruncatesTowardZeroAndSaturatesTheSixteenBitRange) {
  struct Case {
    float q;
    int16 row;
  };
  // -3.7 and -0.5 tell truncation from rounding down, which would give -4 and -1. Values beyond
  // either end of the range stick to that end, infinities included, and NaN becomes 0.
  const Case cases[] = {
      {10.5f, 10},         {24.9f, 24},     {-3.7f, -3},   {-0.5f, 0},    {-32768.0f, -32768},
      {-40000.0f, -32768}, {-kInf, -32768}, {1e9f, 32767}, {kInf, 32767}, {kNaN, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(canal::trunc16(c.q), c.row) << "Q = " << c.q;
}

// --- level rise and drop --------------------------------------------------------------------

struct LevelCase {
  const char* name;
  bool rise;
  Reach reach;
  // `first` and `last` are both drawn. A rise counts up from one to the other and a drop counts
  // down.
  int16 first;
  int16 last;
  // A row's y is base - index. For lower_drop that is 306 - 13 = 293 down to 306 - 9 = 297.
  int base;
  int pause_ms;
  std::vector<int> rows;  // in drawing order
  // The same for every row of a run, unlike the wedge, whose rows grow longer with the index.
  Span width;
  std::uint64_t ms;
};

class LevelRunTest : public StepsTest, public ::testing::WithParamInterface<LevelCase> {};

// A drop is drawn in black, so its rows show on a blue screen.
TEST_P(LevelRunTest, DrawsItsRowsInOrderAcrossTheWedge) {
  const LevelCase& c = GetParam();
  const std::uint8_t colour = c.rise ? canal::kBlue : canal::kBlack;
  if (!c.rise) m.machine.screen.clear(canal::kBlue);
  // Thickness 0 serves as a marker. It must still be there at the end, which shows that the level
  // steps draw with whatever line style they find.
  canal::setlinestyle(0, 0, 0);
  record_pauses();
  if (c.rise) {
    canal::level_rise(c.reach, c.first, c.last, c.base, c.pause_ms, s.e);
  } else {
    canal::level_drop(c.reach, c.first, c.last, c.base, c.pause_ms, s.e);
  }

  for (const int y : c.rows)
    EXPECT_EQ(span_of(screen(), y, colour), c.width) << "row " << y;
  // The loop above proves that the listed rows are there; the equal count proves that there are no
  // others.
  EXPECT_EQ(rows_of(screen(), colour).size(), c.rows.size());
  EXPECT_EQ(m.now_ms(), c.ms);
  // With a pause of 0 the clock does not move, so only the final picture is checked for
  // upper_drop.
  if (c.pause_ms > 0) {
    ASSERT_EQ(recorder.advances.size(), c.rows.size());
    for (std::size_t n = 0; n < c.rows.size(); ++n) {
      // Pause n already shows n + 1 rows, so each row is drawn before its pause, not after it.
      // Together with the next check, which looks for row n itself, this fixes the drawing order.
      EXPECT_EQ(rows_of(recorder.advances[n].probe, colour).size(), n + 1) << "pause " << n;
      EXPECT_EQ(recorder.advances[n].probe.at(c.width.left, c.rows[n]), colour) << "pause " << n;
    }
  }
  EXPECT_EQ(m.machine.draw.colour, colour);
  EXPECT_EQ(m.machine.draw.line_thickness, 0) << "level rows set no line style";
}

// The rows follow from first, last and base. middle_rise runs over indices 15 to 21, so y goes
// from 273 - 15 = 258 to 273 - 21 = 252, and its 7 rows of 200 ms take 1400 ms.
INSTANTIATE_TEST_SUITE_P(Runs, LevelRunTest,
                         ::testing::Values(LevelCase{"lower_drop",
                                                     false,
                                                     Reach::lower,
                                                     13,
                                                     9,
                                                     306,
                                                     200,
                                                     {293, 294, 295, 296, 297},
                                                     {501, 619},
                                                     1000},
                                           LevelCase{"lower_rise",
                                                     true,
                                                     Reach::lower,
                                                     8,
                                                     12,
                                                     306,
                                                     200,
                                                     {298, 297, 296, 295, 294},
                                                     {501, 619},
                                                     1000},
                                           LevelCase{"middle_rise",
                                                     true,
                                                     Reach::middle,
                                                     15,
                                                     21,
                                                     273,
                                                     200,
                                                     {258, 257, 256, 255, 254, 253, 252},
                                                     {201, 449},
                                                     1400},
                                           LevelCase{"middle_drop",
                                                     false,
                                                     Reach::middle,
                                                     30,
                                                     25,
                                                     282,
                                                     200,
                                                     {252, 253, 254, 255, 256, 257},
                                                     {201, 449},
                                                     1200},
                                           LevelCase{"upper_rise",
                                                     true,
                                                     Reach::upper,
                                                     8,
                                                     12,
                                                     233,
                                                     200,
                                                     {225, 224, 223, 222, 221},
                                                     {11, 149},
                                                     1000},
                                           LevelCase{"upper_drop",
                                                     false,
                                                     Reach::upper,
                                                     13,
                                                     9,
                                                     233,
                                                     0,
                                                     {220, 221, 222, 223, 224},
                                                     {11, 149},
                                                     0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RiseByQCase {
  const char* name;
  float q;
  std::uint64_t ms;
  // -1 stands for two situations that `ms` tells apart: no row was drawn (ms is 0), or the rise
  // went past the top of the screen.
  int top_row;  // y of the last row drawn, when it is on the screen
};

class MiddleRiseByQTest : public StepsTest, public ::testing::WithParamInterface<RiseByQCase> {};

TEST_P(MiddleRiseByQTest, RisesOneRowForEachWholeNumberBelowQMinus8From15) {
  const RiseByQCase& c = GetParam();
  // Draws index e from 15 while e < Q - 8, at y 273 - e. For Q = 25 the limit is 17, so e = 15 and
  // 16 give y 258 and 257 in 400 ms. For Q = 25.5 the limit 17.5 also admits 17. For Q = 23 the
  // limit is 15 and nothing is drawn.
  canal::middle_rise_by_q(c.q, s.e);
  EXPECT_EQ(m.now_ms(), c.ms);
  const std::vector<int> drawn = rows_of(screen(), canal::kBlue);
  if (c.top_row >= 0) {
    EXPECT_EQ(drawn, rows_between(c.top_row, 258));
    EXPECT_EQ(span_of(screen(), c.top_row, canal::kBlue), (Span{201, 449}));
  } else {
    // A rise that leaves the screen fills y 258 down to 0, which is 259 rows. Its later rows show
    // only in the elapsed time.
    EXPECT_EQ(drawn.size(), c.ms == 0 ? 0u : 259u) << "every row on the screen";
  }
  // Holds for Q23 and NaN too: the colour is set even when no row follows.
  EXPECT_EQ(m.machine.draw.colour, canal::kBlue);
}

// Q32775 draws 32766 - 15 + 1 = 32752 rows, and at 200 ms each that is 6550400 ms. One more row, e
// = 32767, gives the 6550600 ms of the larger flows.
INSTANTIATE_TEST_SUITE_P(
    Flows, MiddleRiseByQTest,
    ::testing::Values(RiseByQCase{"Q23", 23.0f, 0, -1}, RiseByQCase{"Q25", 25.0f, 400, 257},
                      RiseByQCase{"Q25_5", 25.5f, 600, 256}, RiseByQCase{"Q27", 27.0f, 800, 255},
                      RiseByQCase{"Q27_5", 27.5f, 1000, 254}, RiseByQCase{"Q30", 30.0f, 1400, 252},
                      RiseByQCase{"Q31", 31.0f, 1600, 251},
                      // Q - 8 = 32767: the rows e = 15 to 32766.
                      RiseByQCase{"Q32775", 32775.0f, 6550400, -1},
                      // Beyond the counter's range the rise stops after e = 32767.
                      RiseByQCase{"Q32776", 32776.0f, 6550600, -1},
                      RiseByQCase{"Q1e9", 1e9f, 6550600, -1}, RiseByQCase{"Inf", kInf, 6550600, -1},
                      RiseByQCase{"NaN", kNaN, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- signal blink and regulator engagement --------------------------------------------------

struct SignalCase {
  const char* name;
  Gate gate;
  std::vector<std::pair<int, int>> on_line;  // one point of each segment
};

class SignalBlinkTest : public StepsTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalBlinkTest, FlashesWhiteThreeTimesIn1200Ms) {
  const SignalCase& c = GetParam();
  record_pauses();
  canal::signal_blink(c.gate, s);

  // Three flashes with two pauses each, one after the white line and one after the green. ASSERT
  // is needed here because the loop indexes six entries.
  ASSERT_EQ(recorder.advances.size(), 6u);
  for (std::size_t n = 0; n < 6; ++n) {
    // Even pauses show the white half of a flash (15) and odd ones the green, so the blink ends on
    // green.
    const std::uint8_t shown = n % 2 == 0 ? 15 : canal::kGreen;
    EXPECT_EQ(recorder.advances[n].to_ms - recorder.advances[n].from_ms, 200u);
    for (const auto& [x, y] : c.on_line) {
      EXPECT_EQ(recorder.advances[n].probe.at(x, y), shown)
          << "pause " << n << " at " << x << "," << y;
    }
  }
  EXPECT_EQ(m.now_ms(), 1200u);
  EXPECT_EQ(m.machine.draw.colour, canal::kGreen);
  // Green and black together cover the whole screen, so no white pixel is left over from the last
  // flash.
  EXPECT_EQ(m.count(canal::kGreen) + m.count(0), platform::kScreenWidth * platform::kScreenHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SignalBlinkTest,
    ::testing::Values(SignalCase{"line1", Gate::one, {{170, 125}, {190, 200}, {155, 140}}},
                      SignalCase{"line2", Gate::two, {{470, 168}, {455, 180}, {490, 250}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepsTest, SignalBlinkCountsWithItsOwnCounter) {
  // An arbitrary value that must survive the call. The blink counts its three flashes in `iii`,
  // which therefore ends at 3.
  s.iiii = 7;
  canal::signal_blink(Gate::two, s);
  EXPECT_EQ(s.iii, 3);
  EXPECT_EQ(s.iiii, 7);
}

// On the scheme, the fill must stay inside the circle although stems and signal lines touch it.
TEST_F(StepsTest, RegulatorEngagementFillsOnlyTheCircleLightRed) {
  canal_test::draw_scheme_of(s);
  canal::engage_regulator(Gate::two);

  // A point near the middle, one near the left side and one near the top, so a fill that reached
  // only part of the circle would fail.
  EXPECT_EQ(m.pixel(455, 196), 12);
  EXPECT_EQ(m.pixel(449, 196), 12);
  EXPECT_EQ(m.pixel(455, 189), 12);
  EXPECT_EQ(m.pixel(455, 187), canal::kGreen) << "outline";
  EXPECT_EQ(m.pixel(455, 180), canal::kGreen) << "signal line above";
  EXPECT_EQ(m.pixel(470, 196), 0) << "outside";
  EXPECT_EQ(m.pixel(155, 155), 0) << "the other regulator";
  // The fill has a colour of its own: the drawing colour stays green while fill_colour becomes 12.
  EXPECT_EQ(m.machine.draw.colour, canal::kGreen);
  EXPECT_EQ(m.machine.draw.fill_style, 1);
  EXPECT_EQ(m.machine.draw.fill_colour, 12);

  // Engaged on the same screen, so the second circle is filled with the first already red.
  canal::engage_regulator(Gate::one);
  EXPECT_EQ(m.pixel(155, 155), 12);
  EXPECT_EQ(m.pixel(160, 150), 12);
  EXPECT_EQ(m.pixel(155, 170), canal::kGreen) << "stem below";
  EXPECT_EQ(m.now_ms(), 0u);
}

// --- gate raise and lower -------------------------------------------------------------------

// The gate's top and bottom y in the gate state.
struct Edges {
  int16 top;
  int16 bottom;
};

// One run of a gate. The state moves one pixel per step, so steps is the distance between `from`
// and `to`, and ms is 100 times that: 235 to 212 is 23 steps and 2300 ms.
struct GateCase {
  const char* name;
  Gate gate;
  bool raise;
  Edges from;
  Edges to;  // where the state ends
  int steps;
  std::uint64_t ms;
  int left;
  int right;
};

class GateMoveTest : public StepsTest, public ::testing::WithParamInterface<GateCase> {
 protected:
  // Gate two keeps its edges in y1 and y2, gate one in y12 and y23. The accessors return
  // references, so move() can set the start through them and the tests can read the end.
  int16& top() { return GetParam().gate == Gate::two ? s.y1 : s.y12; }
  int16& bottom() { return GetParam().gate == Gate::two ? s.y2 : s.y23; }
  void move() {
    const GateCase& c = GetParam();
    // Both edges are overwritten, so a case does not depend on the values start_state() gives.
    top() = c.from.top;
    bottom() = c.from.bottom;
    if (c.raise) {
      canal::gate_raise(c.gate, s);
    } else {
      canal::gate_lower(c.gate, s);
    }
  }
};

TEST_P(GateMoveTest, StepsOnePixelEvery100MsAndEndsBeyondTheLastBody) {
  const GateCase& c = GetParam();
  record_pauses();
  move();
  EXPECT_EQ(top(), c.to.top);
  EXPECT_EQ(bottom(), c.to.bottom);
  EXPECT_EQ(m.now_ms(), c.ms);
  ASSERT_EQ(recorder.advances.size(), static_cast<std::size_t>(c.steps));
  const int direction = c.raise ? -1 : 1;
  for (int n = 0; n < c.steps; ++n) {
    const platform::Framebuffer& shown = recorder.advances[static_cast<std::size_t>(n)].probe;
    // The body shown in pause n lies n pixels from the start, so the first pause still shows the
    // gate at `from`. With 23 steps up from 235 the last body has its top at 213, one short of the
    // final state 212.
    const int body_top = c.from.top + direction * n;
    const int body_bottom = c.from.bottom + direction * n;
    EXPECT_EQ(span_of(shown, body_top, canal::kGreen), (Span{c.left, c.right})) << "step " << n;
    EXPECT_EQ(span_of(shown, body_bottom, canal::kGreen), (Span{c.left, c.right})) << "step " << n;
  }
  // Tells which colour a step ended with: the blue of the repaint after a raise, the black of the
  // erasing after a lowering.
  EXPECT_EQ(m.machine.draw.colour, c.raise ? canal::kBlue : canal::kBlack);
}

// A raise leaves the rows it vacated under the gate blue: its repaint rows.
TEST_P(GateMoveTest, RaiseRepaintsTheVacatedRowsBlueAndLowerLeavesErasedGaps) {
  const GateCase& c = GetParam();
  move();
  // The last body drawn lies one pixel back from where the state ends.
  const int last_top = c.raise ? c.to.top + 1 : c.to.top - 1;
  const int last_bottom = c.raise ? c.to.bottom + 1 : c.to.bottom - 1;
  if (c.raise) {
    // One blue row per step. For gate2_raise_from_start the last body ends at y 338, and the blue
    // runs from 339 to 361, which is 23 rows.
    EXPECT_EQ(rows_of(screen(), canal::kBlue), rows_between(last_bottom + 1, c.from.bottom + 1));
    EXPECT_EQ(span_of(screen(), c.from.bottom + 1, canal::kBlue), (Span{c.left, c.right}));
    EXPECT_EQ(m.pixel(c.left, last_top + 1), 0) << "the gap of the last top erase row";
  } else {
    EXPECT_EQ(m.count(canal::kBlue), 0);
    EXPECT_EQ(m.pixel(c.left, last_top - 1), 0);
    // left + 5 is the middle of the 11-pixel-wide gate, x 455 for gate 2 and 155 for gate 1.
    EXPECT_EQ(m.pixel(c.left + 5, last_top - 1), 0) << "the top erase row crosses the stem";
    EXPECT_EQ(m.pixel(c.left, last_bottom - 1), 0) << "the gap of the last bottom erase row";
  }
  EXPECT_EQ(span_of(screen(), last_top, canal::kGreen), (Span{c.left, c.right}));
  EXPECT_EQ(span_of(screen(), last_bottom, canal::kGreen), (Span{c.left, c.right}));
}

// Gate 2 rises while its top y is greater than 212 and lowers while it is at most 230; gate 1
// rises while it is greater than 170 and lowers while it is at most 194.
INSTANTIATE_TEST_SUITE_P(
    Moves, GateMoveTest,
    ::testing::Values(
        GateCase{
            "gate2_raise_from_start", Gate::two, true, {235, 360}, {212, 337}, 23, 2300, 450, 460},
        GateCase{"gate2_raise_later_passes",
                 Gate::two,
                 true,
                 {231, 356},
                 {212, 337},
                 19,
                 1900,
                 450,
                 460},
        GateCase{"gate2_lower", Gate::two, false, {212, 337}, {231, 356}, 19, 1900, 450, 460},
        GateCase{"gate1_raise", Gate::one, true, {195, 320}, {170, 295}, 25, 2500, 150, 160},
        GateCase{"gate1_lower", Gate::one, false, {170, 295}, {195, 320}, 25, 2500, 150, 160}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepsTest, LoweringGate1KeepsTheRightEdgeOfItsBottomEraseRow) {
  s.y12 = 170;
  s.y23 = 295;
  canal::gate_lower(Gate::one, s);
  // The last body ends at y 319, so its bottom erase row is 318. That row stops at x 159 and
  // leaves the green pixel at the gate's right edge, x 160.
  EXPECT_EQ(m.pixel(159, 318), 0);
  EXPECT_EQ(m.pixel(160, 318), canal::kGreen);
}

TEST_F(StepsTest, LoweringGate2ClearsBothEdgesOfItsBottomEraseRow) {
  s.y1 = 212;
  s.y2 = 337;
  canal::gate_lower(Gate::two, s);
  // The last body ends at y 355 and its erase row is 354. Unlike gate 1's, this row reaches both
  // edges, 450 and 460. The gap at the right edge is confined to it: the pixel just above is
  // green.
  EXPECT_EQ(m.pixel(450, 354), 0);
  EXPECT_EQ(m.pixel(460, 354), 0);
  EXPECT_EQ(m.pixel(460, 353), canal::kGreen);
}

TEST_F(StepsTest, AGateAlreadyAtItsStopDoesNotMove) {
  // Colour 4 must survive. A gate that does not move sets no colour, whereas wedge_fill() leaves
  // blue behind even when it draws no row.
  canal::setcolor(4);
  // 212 is the first top y at which gate 2 no longer rises, as it rises only while greater than
  // 212. In the same way 195 is just past 194, the last y from which gate 1 still lowers.
  s.y1 = 212;
  s.y2 = 337;
  s.y12 = 195;
  s.y23 = 320;
  canal::gate_raise(Gate::two, s);
  canal::gate_lower(Gate::one, s);
  EXPECT_EQ(s.y1, 212);
  EXPECT_EQ(s.y12, 195);
  EXPECT_EQ(m.now_ms(), 0u);
  EXPECT_EQ(m.count(0), platform::kScreenWidth * platform::kScreenHeight);
  EXPECT_EQ(m.machine.draw.colour, 4);
}

}  // namespace
