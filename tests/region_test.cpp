// The changed region of a picture: which rectangles a host sends after a change.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/region.h"

namespace {

using platform::Framebuffer;
using platform::Rect;
using platform::Region;

// Rectangle edges are inclusive, so a rectangle of one pixel has left equal to right and top equal
// to bottom.
bool covers(const Region& region, int x, int y) {
  for (const Rect& r : region.rects()) {
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
  }
  return false;
}

// Every changed pixel of `area` is in the region, every rectangle lies within `area`, and the
// region counts the changed pixels.
void expect_holds_every_change(const Framebuffer& now, const Framebuffer& before,
                               const Region& region, const Rect& area = Rect::whole_screen()) {
  // Counted pixel by pixel, apart from the region's own work. `pixels()` must equal this count, so
  // unchanged pixels that a rectangle takes along are not in it: two changed pixels joined across
  // a gap still count as 2.
  std::uint64_t changed = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      if (now.at(x, y) == before.at(x, y)) continue;
      ++changed;
      EXPECT_TRUE(covers(region, x, y)) << "(" << x << ", " << y << ") changed";
    }
  }
  EXPECT_EQ(region.pixels(), changed);
  EXPECT_LE(region.rects().size(), Region::kMostRects);
  // A rectangle may take unchanged pixels along, but none from outside `area`.
  for (const Rect& r : region.rects()) {
    EXPECT_TRUE(r.left >= area.left && r.right <= area.right && r.top >= area.top &&
                r.bottom <= area.bottom);
  }
}

struct RegionCase {
  const char* name;
  // Draws on a fresh screen, which is then compared with another fresh, untouched one.
  std::function<void(Framebuffer&)> draw;
  // Compared as a list, so order matters as well: in the cases below the rectangles come by their
  // top edge, then from left to right, whatever the order of drawing.
  std::vector<Rect> rects;
};

class ChangedRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(ChangedRegion, SendsTheChangedRunsAndFewOtherPixels) {
  Framebuffer before;
  Framebuffer now;
  GetParam().draw(now);
  const Region region = Region::difference(now, before);
  EXPECT_EQ(region.rects(), GetParam().rects);
  expect_holds_every_change(now, before, region);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedRegion,
    ::testing::Values(
        RegionCase{"Nothing", [](Framebuffer&) {}, {}},
        RegionCase{"OnePixel", [](Framebuffer& f) { f.set(5, 9, 1); }, {{5, 9, 5, 9}}},
        // A gap of 31 unchanged pixels goes along; one of 32 is left out.
        RegionCase{"ARowWithAShortGap",
                   [](Framebuffer& f) {
                     // Columns 11 to 41 lie between the two, 31 unchanged pixels, so one rectangle
                     // of 33 pixels holds both.
                     f.set(10, 3, 1);
                     f.set(42, 3, 1);
                   },
                   {{10, 3, 42, 3}}},
        RegionCase{"ARowWithALongGap",
                   [](Framebuffer& f) {
                     // One column further leaves 11 to 42 between them, 32 pixels, and the row
                     // splits.
                     f.set(10, 3, 1);
                     f.set(43, 3, 1);
                   },
                   {{10, 3, 10, 3}, {43, 3, 43, 3}}},
        RegionCase{"RowsOfOneSpanMakeOneRectangle",
                   [](Framebuffer& f) {
                     // Rows of the same span join without taking any unchanged pixel along, so the
                     // height of the rectangle costs nothing.
                     for (int y = 100; y < 120; ++y)
                       f.fill_row(y, 200, 439, 1);
                   },
                   {{200, 100, 439, 119}}},
        // The upper reach's water rows and the lower reach's at once, and a gate's edge.
        RegionCase{"ApartThingsApart",
                   [](Framebuffer& f) {
                     // The column is drawn last but starts at y 160, above both rows, and so is
                     // listed first.
                     f.fill_row(300, 10, 150, 1);
                     f.fill_row(350, 450, 630, 1);
                     f.fill_column(320, 160, 200, 7);
                   },
                   {{320, 160, 320, 200}, {10, 300, 150, 300}, {450, 350, 630, 350}}},
        // A slope: joined only while little unchanged is sent along.
        RegionCase{"ASlopeInShortPieces",
                   [](Framebuffer& f) {
                     // Each row is 10 wide and starts 2 further right. Four rows fill a box of 16
                     // by 4, 64 pixels with 24 unchanged; a fifth would make it 18 by 5, 90 pixels
                     // with 40 unchanged, so a new rectangle begins every four rows.
                     for (int i = 0; i < 12; ++i)
                       f.fill_row(200 + i, 300 + 2 * i, 309 + 2 * i, 4);
                   },
                   {{300, 200, 315, 203}, {308, 204, 323, 207}, {316, 208, 331, 211}}}),
    [](const auto& info) { return info.param.name; });

TEST(ChangedRegion, ManyScatteredChangesJoinIntoAFewRectangles) {
  Framebuffer before;
  Framebuffer now;
  // Gives 12 rows of 8 pixels, 96 in all. The 89 unchanged pixels between neighbours in a row are
  // far more than the 32 that split one, so only the limit on rectangles makes them join.
  for (int y = 5; y < 480; y += 40) {
    for (int x = 7; x < 640; x += 90)
      now.set(x, y, 14);
  }
  const Region region = Region::difference(now, before);
  // Exactly the limit, not merely within it: joining goes no further than it must.
  EXPECT_EQ(region.rects().size(), Region::kMostRects);
  expect_holds_every_change(now, before, region);
}

TEST(ChangedRegion, LooksOnlyWithinTheAreaGiven) {
  Framebuffer before;
  Framebuffer now;
  // Changes every pixel of the screen, so anything looked at outside `area` would show up in the
  // region.
  now.clear(2);
  const Rect area{100, 50, 199, 59};
  const Region region = Region::difference(now, before, area);
  EXPECT_EQ(region.rects(), std::vector<Rect>{area});
  expect_holds_every_change(now, before, region, area);
  EXPECT_EQ(region.bounds(), area);
  // Inclusive edges again: 100 to 199 is 100 columns and 50 to 59 is 10 rows, 1000 pixels.
  EXPECT_EQ(region.area(), 1000u);
}

}  // namespace
