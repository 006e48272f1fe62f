// Exact pixels of the drawing primitives on small pictures.
#include <gtest/gtest.h>

#include "platform/graphics/flood_fill.h"
#include "platform/graphics/graphics.h"
#include "tests/harness.h"

namespace {

using canal_test::TestMachine;
using namespace platform;

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { m.start_graphics(); }

  int count_colour(int x0, int y0, int x1, int y1, int colour) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        n += m.pixel(x, y) == colour;
    return n;
  }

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

TEST_F(GraphicsTest, LineDrawsBothEndPointsInEitherDirection) {
  // A shallow line from (2,2) to (9,5): 8 pixels, one per column, ending exactly on both ends.
  setcolor(2);
  line(2, 2, 9, 5);
  EXPECT_EQ(m.pixel(2, 2), 2);
  EXPECT_EQ(m.pixel(9, 5), 2);
  EXPECT_EQ(count_colour(0, 0, 15, 15, 2), 8);
  Framebuffer forward = m.machine.screen;
  clearviewport();
  line(9, 5, 2, 2);
  EXPECT_TRUE(std::equal(forward.data(), forward.data() + kScreenWidth * kScreenHeight,
                         m.machine.screen.data()));
}

TEST_F(GraphicsTest, SinglePointLineAndSteepLine) {
  setcolor(1);
  line(7, 7, 7, 7);
  EXPECT_EQ(count_colour(0, 0, 15, 15, 1), 1);
  setcolor(4);
  line(20, 10, 22, 20);  // steep: one pixel per row, 11 rows
  EXPECT_EQ(count_colour(15, 5, 30, 25, 4), 11);
  EXPECT_EQ(m.pixel(20, 10), 4);
  EXPECT_EQ(m.pixel(22, 20), 4);
}

TEST_F(GraphicsTest, RectangleHasItsFourCornersAndHollowInside) {
  setcolor(10);
  rectangle(15, 420, 380, 470);
  for (auto [x, y] : {std::pair{15, 420}, {380, 420}, {15, 470}, {380, 470}}) {
    EXPECT_EQ(m.pixel(x, y), 10) << x << "," << y;
  }
  EXPECT_EQ(m.pixel(16, 421), 0);
  EXPECT_EQ(count_colour(14, 419, 381, 471, 10), 2 * 366 + 2 * 49);
}

TEST_F(GraphicsTest, CircleIsClosedSoAFillInsideStaysInside) {
  // Radius 9 around (50,50): top, bottom, left and right points lie 9 pixels out.
  setcolor(2);
  circle(50, 50, 9);
  for (auto [x, y] : {std::pair{50, 41}, {50, 59}, {41, 50}, {59, 50}}) {
    EXPECT_EQ(m.pixel(x, y), 2) << x << "," << y;
  }
  setfillstyle(1, 12);
  floodfill(50, 50, 2);
  EXPECT_EQ(m.pixel(50, 50), 12);
  EXPECT_EQ(m.pixel(50, 42), 12);
  EXPECT_EQ(m.pixel(0, 0), 0) << "the fill leaked out of the circle";
  EXPECT_EQ(count_colour(30, 30, 70, 70, 12), count_colour(41, 41, 59, 59, 12));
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
  EXPECT_EQ(count_colour(0, 0, 30, 30, 1), 0);
  floodfill(-1, 5, 2);  // off the screen
  EXPECT_EQ(count_colour(0, 0, 30, 30, 1), 0);
}

TEST_F(GraphicsTest, InterleaveFillFollowsItsPatternOverAnyColour) {
  // Inside the box every pixel takes the pattern bit of its screen position: brown where the
  // bit is set, black where it is clear, whatever was there before.
  setcolor(2);
  rectangle(0, 0, 17, 17);
  setfillstyle(1, 3);
  floodfill(5, 5, 2);
  setfillstyle(9, 6);
  floodfill(5, 5, 2);
  const std::uint8_t* pattern = fill_pattern(9);
  int brown = 0;
  for (int y = 1; y <= 16; ++y) {
    for (int x = 1; x <= 16; ++x) {
      const bool set = (pattern[y & 7] & (0x80 >> (x & 7))) != 0;
      ASSERT_EQ(m.pixel(x, y), set ? 6 : 0) << x << "," << y;
      brown += set;
    }
  }
  EXPECT_GT(brown, 0);
  EXPECT_LT(brown, 16 * 16);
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

TEST_F(GraphicsTest, ThicknessZeroDrawsLikeOneAndThreeWidens) {
  setcolor(5);
  setlinestyle(0, 0, 0);
  line(10, 10, 20, 10);
  EXPECT_EQ(count_colour(0, 0, 30, 30, 5), 11);
  setlinestyle(0, 0, 3);
  line(10, 20, 20, 20);
  EXPECT_EQ(count_colour(0, 15, 30, 25, 5), 33);
}

}  // namespace
