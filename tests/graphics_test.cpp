// Exact pixels of the drawing primitives on small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"
#include "tests/harness.h"

namespace {

using canal_test::TestMachine;
using namespace platform;

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { m.start_graphics(); }

  TestMachine m;
};

TEST_F(GraphicsTest, StartUpDetectsVgaAndRestoresDefaults) {
  setcolor(3);
  setlinestyle(0, 0, 3);
  setfillstyle(9, 6);
  putpixel(5, 5, 4);
  std::int16_t driver = kDetect;
  std::int16_t mode = 0;
  initgraph(&driver, &mode, "c:\\graph\\drivers");
  EXPECT_EQ(driver, kVgaDriver);
  EXPECT_EQ(mode, kVgaHiMode);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(getcolor(), 15);
  EXPECT_EQ(m.machine.draw.line_thickness, 1);
  EXPECT_EQ(m.machine.draw.fill_style, 1);
  EXPECT_EQ(m.machine.draw.fill_colour, 15);
  EXPECT_EQ(m.pixel(5, 5), 0) << "the screen is cleared";
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  EXPECT_EQ(getmaxcolor(), 15);
}

TEST_F(GraphicsTest, MissingDisplayIsReportedOnceAndNamed) {
  m.host.fail_display_from_call(2);
  std::int16_t driver = kDetect;
  std::int16_t mode = 0;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
  EXPECT_STREQ(grapherrormsg(grNotDetected), "Graphics hardware not detected");
  EXPECT_STREQ(grapherrormsg(grFileNotFound), "Device driver file not found (VGA.DRV)");
  EXPECT_STREQ(grapherrormsg(grInvalidDriver), "Invalid device driver file (VGA.DRV)");
  EXPECT_STREQ(grapherrormsg(grNoLoadMem), "Not enough memory to load driver");
  EXPECT_STREQ(grapherrormsg(grIOerror), "Graphics I/O error");
}

// A line and the picture it draws, whose top-left corner is the top-left corner of the box
// that the two end points span.
struct LineCase {
  const char* name;
  struct {
    int x1, y1, x2, y2;
  } ends;
  std::vector<std::string_view> picture;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class LinePicture : public GraphicsTest, public ::testing::WithParamInterface<LineCase> {};

// One pixel a column for a shallow line and a row for a steep one, both end points, no gap, and
// the same pixels whichever end the line is drawn from.
TEST_P(LinePicture, DrawsTheSamePixelsFromEitherEnd) {
  const LineCase& c = GetParam();
  const auto [x1, y1, x2, y2] = c.ends;
  setcolor(2);
  line(x1, y1, x2, y2);
  canal_test::expect_picture(m, std::min(x1, x2), std::min(y1, y2), c.picture);
  clearviewport();
  line(x2, y2, x1, y1);
  canal_test::expect_picture(m, std::min(x1, x2), std::min(y1, y2), c.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, LinePicture,
    ::testing::Values(LineCase{"point", {7, 7, 7, 7}, {"#"}},
                      LineCase{"horizontal", {10, 10, 15, 10}, {"######"}},
                      LineCase{"vertical", {10, 10, 10, 14}, {"#", "#", "#", "#", "#"}},
                      LineCase{"shallow_down",
                               {10, 10, 17, 13},
                               {
                                   "##......",
                                   "..##....",
                                   "....##..",
                                   "......##",
                               }},
                      LineCase{"shallow_up",
                               {10, 13, 17, 10},
                               {
                                   "......##",
                                   "....##..",
                                   "..##....",
                                   "##......",
                               }},
                      LineCase{"gentle_down",
                               {10, 10, 20, 12},
                               {
                                   "###........",
                                   "...#####...",
                                   "........###",
                               }},
                      LineCase{"steep_down",
                               {10, 10, 13, 17},
                               {
                                   "#...",
                                   "#...",
                                   ".#..",
                                   ".#..",
                                   "..#.",
                                   "..#.",
                                   "...#",
                                   "...#",
                               }},
                      LineCase{"steep_up",
                               {10, 17, 13, 10},
                               {
                                   "...#",
                                   "...#",
                                   "..#.",
                                   "..#.",
                                   ".#..",
                                   ".#..",
                                   "#...",
                                   "#...",
                               }},
                      LineCase{"diagonal_down",
                               {10, 10, 14, 14},
                               {
                                   "#....",
                                   ".#...",
                                   "..#..",
                                   "...#.",
                                   "....#",
                               }},
                      LineCase{"diagonal_up",
                               {10, 14, 14, 10},
                               {
                                   "....#",
                                   "...#.",
                                   "..#..",
                                   ".#...",
                                   "#....",
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Thickness 0 draws like 1; thickness 3 adds a pixel on either side across the line (above and
// below for a shallow line, left and right for a steep one); the dotted style draws two pixels
// of every four along the line.
TEST_F(GraphicsTest, LineThicknessesAndTheDottedStyle) {
  setcolor(5);
  setlinestyle(0, 0, 0);
  line(10, 10, 17, 13);
  canal_test::expect_picture(m, 10, 10,
                             {
                                 "##......",
                                 "..##....",
                                 "....##..",
                                 "......##",
                             });
  clearviewport();
  setlinestyle(0, 0, 3);
  line(10, 10, 17, 13);
  canal_test::expect_picture(m, 10, 9,
                             {
                                 "##......",
                                 "####....",
                                 "######..",
                                 "..######",
                                 "....####",
                                 "......##",
                             });
  clearviewport();
  line(10, 10, 13, 17);
  canal_test::expect_picture(m, 9, 10,
                             {
                                 "###...",
                                 "###...",
                                 ".###..",
                                 ".###..",
                                 "..###.",
                                 "..###.",
                                 "...###",
                                 "...###",
                             });
  clearviewport();
  setlinestyle(1, 0, 1);
  line(10, 10, 25, 10);
  canal_test::expect_picture(m, 10, 10, {"##..##..##..##.."});
}

TEST_F(GraphicsTest, RectangleHasItsFourCornersAndHollowInside) {
  setcolor(10);
  rectangle(15, 420, 380, 470);
  for (auto [x, y] : {std::pair{15, 420}, {380, 420}, {15, 470}, {380, 470}}) {
    EXPECT_EQ(m.pixel(x, y), 10) << x << "," << y;
  }
  EXPECT_EQ(m.pixel(16, 421), 0);
  EXPECT_EQ(m.count(14, 419, 381, 471, 10), 2 * 366 + 2 * 49);
}

// The radius-9 circle around (50, 50): round, closed and eight-connected, its top, bottom, left
// and right points 9 pixels out. A fill from the centre stays inside it.
TEST_F(GraphicsTest, CircleOfRadiusNine) {
  setcolor(2);
  circle(50, 50, 9);
  canal_test::expect_picture(
      m, 41, 41,
      {
          ".......#####.......", ".....##.....##.....", "...##.........##...",
          "..#.............#..", "..#.............#..", ".#...............#.",
          ".#...............#.", "#.................#", "#.................#",
          "#.................#", "#.................#", "#.................#",
          ".#...............#.", ".#...............#.", "..#.............#..",
          "..#.............#..", "...##.........##...", ".....##.....##.....",
          ".......#####.......",
      });
  setfillstyle(1, 12);
  floodfill(50, 50, 2);
  canal_test::expect_picture(
      m, 41, 41,
      {
          ".......#####.......", ".....##ccccc##.....", "...##ccccccccc##...",
          "..#ccccccccccccc#..", "..#ccccccccccccc#..", ".#ccccccccccccccc#.",
          ".#ccccccccccccccc#.", "#ccccccccccccccccc#", "#ccccccccccccccccc#",
          "#ccccccccccccccccc#", "#ccccccccccccccccc#", "#ccccccccccccccccc#",
          ".#ccccccccccccccc#.", ".#ccccccccccccccc#.", "..#ccccccccccccc#..",
          "..#ccccccccccccc#..", "...##ccccccccc##...", ".....##ccccc##.....",
          ".......#####.......",
      });
}

TEST_F(GraphicsTest, FillIsHeldBySlopingLineAndPaintsOverOtherColours) {
  // A box (0,0)-(40,20) cut by the sloping line (0,5)-(40,15). Below the line lie some red
  // pixels; the fill from below paints them blue and never crosses the line.
  setcolor(2);
  rectangle(0, 0, 40, 20);
  line(0, 5, 40, 15);
  putpixel(30, 18, 4);
  putpixel(5, 10, 4);
  setfillstyle(1, 1);
  floodfill(20, 18, 2);
  EXPECT_EQ(m.pixel(30, 18), 1);
  EXPECT_EQ(m.pixel(5, 10), 1);
  EXPECT_EQ(m.pixel(20, 5), 0) << "the fill crossed the sloping line";
  EXPECT_EQ(m.pixel(39, 2), 0);
  EXPECT_EQ(m.pixel(50, 10), 0) << "the fill left the box";
}

TEST_F(GraphicsTest, SeedOnTheBorderPaintsNothing) {
  setcolor(2);
  rectangle(10, 10, 20, 20);
  setfillstyle(1, 1);
  floodfill(10, 15, 2);
  EXPECT_EQ(m.count(0, 0, 30, 30, 1), 0);
  floodfill(-1, 5, 2);  // off the screen
  EXPECT_EQ(m.count(0, 0, 30, 30, 1), 0);
}

// Inside the box every pixel takes its bit of the pattern, whatever was there before (a solid
// cyan fill): brown where the bit is set, black where it is clear. The pattern is anchored to
// the screen, not to the box: the box's inside starts at (4, 3), in the middle of a cell, so
// its first row begins with two clear pixels.
TEST_F(GraphicsTest, InterleaveFillPaintsItsPatternOverAnyColour) {
  setcolor(2);
  rectangle(3, 2, 16, 13);
  setfillstyle(1, 3);
  floodfill(8, 8, 2);
  setfillstyle(9, 6);
  floodfill(8, 8, 2);
  canal_test::expect_picture(m, 3, 2,
                             {
                                 "22222222222222",
                                 "2..66..66..662",
                                 "266..66..66..2",
                                 "2..66..66..662",
                                 "266..66..66..2",
                                 "2..66..66..662",
                                 "266..66..66..2",
                                 "2..66..66..662",
                                 "266..66..66..2",
                                 "2..66..66..662",
                                 "266..66..66..2",
                                 "22222222222222",
                             });
}

TEST_F(GraphicsTest, DrawingIsClippedAtTheScreenEdge) {
  setcolor(14);
  line(-10, -10, 5, 5);
  EXPECT_EQ(m.pixel(0, 0), 14);
  EXPECT_EQ(m.pixel(5, 5), 14);
  rectangle(630, 470, 700, 500);
  EXPECT_EQ(m.pixel(630, 479), 14);
  EXPECT_EQ(m.pixel(639, 470), 14);
  putpixel(640, 0, 14);
  putpixel(0, -1, 14);
  EXPECT_EQ(getpixel(640, 0), 0u);
  circle(0, 0, 9);
  EXPECT_EQ(m.pixel(9, 0), 14);
}

}  // namespace
