// How the picture fills a window or a screen, and the sharp-bilinear scaler that draws it there.
#include "platform/core/picture_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/palette.h"

namespace {

using platform::blend_rgb;
using platform::caption_band_height;
using platform::fit_picture;
using platform::Framebuffer;
using platform::PictureFilter;
using platform::PictureFit;
using platform::PictureScaler;
using platform::Rect;
using platform::SurfaceRect;

std::uint32_t rgb(std::uint8_t index) {
  return platform::kPaletteRgb[index];
}

struct FitCase {
  const char* name;
  int width;
  int height;
  PictureFilter filter;
  int band_lines;
  bool smooth;
  int picture_height;  // of the picture as placed
  double text_scale;
};

class FitRule : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRule, ChoosesTheFilterAndTheSize) {
  const FitCase& c = GetParam();
  const PictureFit fit = fit_picture(c.width, c.height, c.filter, c.band_lines);
  EXPECT_EQ(fit.smooth, c.smooth);
  EXPECT_EQ(fit.picture.height, c.picture_height);
  EXPECT_NEAR(fit.text_scale, c.text_scale, 0.001);
  // The band's letters are never smaller than the picture's own text.
  EXPECT_GE(fit.text_scale * platform::kScreenWidth, fit.picture.width - 1);
  // The aspect is kept to the pixel.
  EXPECT_NEAR(fit.picture.width, fit.picture.height * 4.0 / 3.0, 1.0);
  // The band lies right below the picture, across the surface, and both stay inside it.
  EXPECT_EQ(fit.band.empty(), c.band_lines == 0);
  if (c.band_lines > 0) {
    EXPECT_EQ(fit.band.top, fit.picture.top + fit.picture.height);
    EXPECT_EQ(fit.band.height, caption_band_height(fit.text_scale, c.band_lines));
    EXPECT_EQ(fit.band.width, c.width);
    EXPECT_LE(fit.band.top + fit.band.height, c.height);
  }
  EXPECT_LE(fit.picture.left + fit.picture.width, c.width);
  EXPECT_LE(fit.picture.top + fit.picture.height, c.height);
  // Centred: the space left and right differs by at most a pixel, as above and below.
  EXPECT_LE(std::abs(c.width - fit.picture.width - 2 * fit.picture.left), 1);
  const int block_bottom = fit.picture.top + fit.picture.height + fit.band.height;
  EXPECT_LE(std::abs(fit.picture.top - (c.height - block_bottom)), 1);
}

constexpr auto kAuto = PictureFilter::kAuto;
INSTANTIATE_TEST_SUITE_P(
    Screens, FitRule,
    ::testing::Values(
        // A projector and a laptop: the whole factor 1 leaves a third of the height black; the
        // band's letters at the picture's 1.48.
        FitCase{"projector_1024x768", 1024, 768, kAuto, 2, true, 708, 768.0 / 520},
        FitCase{"laptop_1366x768", 1366, 768, kAuto, 2, true, 708, 768.0 / 520},
        FitCase{"resized_1300x720", 1300, 720, kAuto, 2, true, 664, 720.0 / 520},
        // A band of five lines takes its room from the picture, its letters still as large.
        FitCase{"projector_five_lines", 1024, 768, kAuto, 5, true, 649, 768.0 / 568},
        FitCase{"full_hd_five_lines", 1920, 1080, kAuto, 5, true, 912, 1080.0 / 568},
        // Full HD: twice the picture, the band in the letterbox.
        FitCase{"full_hd", 1920, 1080, kAuto, 2, false, 960, 2},
        // Twice the picture leaves the band's letters at twice no room: filled instead.
        FitCase{"sxga_1280x1024", 1280, 1024, kAuto, 2, true, 945, 1024.0 / 520},
        // The window the host makes: the picture at a whole factor and the band under it.
        FitCase{"window_scale_1", 640, 480 + 40, kAuto, 2, false, 480, 1},
        FitCase{"window_scale_3", 1920, 1440 + 120, kAuto, 2, false, 1440, 3},
        FitCase{"window_scale_1_three_lines", 640, 480 + 56, kAuto, 3, false, 480, 1},
        FitCase{"no_band_640x480", 640, 480, kAuto, 0, false, 480, 1},
        // Without the band the projector still leaves a third unused at factor 1.
        FitCase{"projector_no_band", 1024, 768, kAuto, 0, true, 768, 1.6},
        // The filter given on the command line.
        FitCase{"projector_nearest", 1024, 768, PictureFilter::kNearest, 2, false, 480, 1},
        FitCase{"full_hd_sharp", 1920, 1080, PictureFilter::kSharp, 2, true, 996, 1080.0 / 520},
        // Smaller than the picture: reduced to fit rather than cut; the letters stay 8 x 16.
        FitCase{"small_400x340", 400, 340, kAuto, 2, true, 300, 1}),
    [](const auto& info) { return info.param.name; });

TEST(FitRule, TheProjectorPictureCoversNineTenthsOfTheHeight) {
  const PictureFit fit = fit_picture(1024, 768, PictureFilter::kAuto, 2);
  EXPECT_GE(fit.picture.height * 10, 768 * 9);
}

// The picture made of vertical stripes `width` screen pixels wide, colours 1, 14, 4, ... in turn.
Framebuffer stripes(int width, bool vertical = true) {
  Framebuffer screen;
  const std::uint8_t colours[] = {1, 14, 4, 15, 2};
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x)
      screen.set(x, y, colours[((vertical ? x : y) / width) % 5]);
  }
  return screen;
}

std::vector<std::uint32_t> scaled(const Framebuffer& screen, const PictureScaler& scaler) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(scaler.width()) * scaler.height());
  scaler.scale(screen, {0, 0, scaler.width(), scaler.height()}, out.data(), scaler.width());
  return out;
}

TEST(SharpBilinear, AtAWholeFactorIsNearestPixel) {
  const Framebuffer screen = stripes(1);
  for (const int factor : {1, 2, 3}) {
    const PictureScaler scaler(640 * factor, 480 * factor);
    const std::vector<std::uint32_t> out = scaled(screen, scaler);
    for (int y = 0; y < scaler.height(); y += 7) {
      for (int x = 0; x < scaler.width(); ++x) {
        ASSERT_EQ(out[static_cast<std::size_t>(y) * scaler.width() + x],
                  rgb(screen.at(x / factor, y / factor)))
            << "factor " << factor << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// Each screen pixel keeps its width: the ink it puts into a row is the scale, within half a
// pixel. Each edge between two screen pixels blurs into at most one output pixel, so in a picture
// of two-pixel stripes no two blended pixels stand together.
TEST(SharpBilinear, KeepsEveryLinesWidthAndBlursAnEdgeByOnePixel) {
  const Framebuffer screen = stripes(2);
  const std::set<std::uint32_t> pure = {rgb(1), rgb(14), rgb(4), rgb(15), rgb(2)};
  for (const int width : {971, 1024, 1100, 1333, 1500, 1700}) {
    const PictureScaler scaler(width, width * 3 / 4);
    const double scale = width / 640.0;
    std::vector<double> ink(640, 0.0);
    std::vector<int> blends(640, 0);
    for (const PictureScaler::Tap& tap : scaler.columns()) {
      ink[static_cast<std::size_t>(tap.first)] += (256 - tap.weight) / 256.0;
      if (tap.weight == 0) continue;
      ink[static_cast<std::size_t>(tap.first + 1)] += tap.weight / 256.0;
      ++blends[static_cast<std::size_t>(tap.first)];
    }
    for (int x = 0; x < 640; ++x) {
      EXPECT_LE(blends[static_cast<std::size_t>(x)], 1) << "width " << width << " x " << x;
      if (x == 0 || x == 639) continue;  // the edges lose the half pixel outside the picture
      EXPECT_NEAR(ink[static_cast<std::size_t>(x)], scale, 0.5) << "width " << width << " x " << x;
    }

    const std::vector<std::uint32_t> out = scaled(screen, scaler);
    bool previous_blended = false;
    for (int x = 0; x < scaler.width(); ++x) {
      const bool blended = !pure.contains(out[static_cast<std::size_t>(x)]);
      EXPECT_FALSE(blended && previous_blended) << "width " << width << " x " << x;
      previous_blended = blended;
    }
  }
}

TEST(SharpBilinear, BlendsTheTwoColoursOfAnEdge) {
  EXPECT_EQ(blend_rgb(0x000000, 0xFFFFFF, 0), 0x000000u);
  EXPECT_EQ(blend_rgb(0x000000, 0xFFFFFF, 256), 0xFFFFFFu);
  EXPECT_EQ(blend_rgb(0x0000AA, 0xFFFF55, 128), 0x808080u);
  EXPECT_EQ(blend_rgb(0x0000AA, 0xFFFF55, 64), 0x404095u);
  EXPECT_EQ(blend_rgb(0x123456, 0x123456, 77), 0x123456u);
}

// Drawing only the output that a change reaches gives the picture that drawing all would.
TEST(SharpBilinear, TheReachOfAChangeIsAllThatChanges) {
  const std::vector<Rect> changes = {
      {0, 0, 0, 0}, {639, 479, 639, 479}, {100, 200, 101, 260}, {317, 5, 420, 9}, {0, 0, 639, 479}};
  for (const auto& [width, height] : {std::pair{971, 728}, {1280, 960}, {400, 300}}) {
    const PictureScaler scaler(width, height);
    Framebuffer screen = stripes(3, false);
    std::vector<std::uint32_t> out = scaled(screen, scaler);
    for (const Rect& change : changes) {
      for (int y = change.top; y <= change.bottom; ++y)
        screen.fill_row(y, change.left, change.right, static_cast<std::uint8_t>(9 + y % 3));
      const SurfaceRect reach = scaler.reach(change);
      ASSERT_FALSE(reach.empty());
      ASSERT_LE(reach.left + reach.width, width);
      ASSERT_LE(reach.top + reach.height, height);
      scaler.scale(screen, reach, out.data() + reach.top * width + reach.left, width);
      EXPECT_EQ(out, scaled(screen, scaler))
          << width << " x " << height << " after a change at " << change.left << ", " << change.top;
    }
  }
}

}  // namespace

// How the pictures of a comparison share a screen.
struct ArrangementCase {
  const char* name;
  int width;
  int height;
  int count;
  int columns;
  int rows;
  int picture_width;  // of each picture
};

class Arrangement : public ::testing::TestWithParam<ArrangementCase> {};

TEST_P(Arrangement, GivesEachPictureTheLargestSize) {
  const ArrangementCase& c = GetParam();
  constexpr int kLines = 3;
  const platform::PictureArrangement arranged =
      platform::arrange_pictures(c.width, c.height, c.count, PictureFilter::kAuto, kLines);
  EXPECT_EQ(arranged.columns, c.columns);
  EXPECT_EQ(arranged.rows, c.rows);
  ASSERT_EQ(arranged.fits.size(), static_cast<std::size_t>(c.count));
  for (std::size_t i = 0; i < arranged.fits.size(); ++i) {
    const PictureFit& fit = arranged.fits[i];
    EXPECT_EQ(fit.picture.width, c.picture_width) << i;
    EXPECT_NEAR(fit.picture.width, fit.picture.height * 4.0 / 3.0, 1.0);
    // Inside the surface, the band right below its picture and as wide as the picture's cell.
    EXPECT_GE(fit.picture.left, 0);
    EXPECT_LE(fit.band.top + fit.band.height, c.height);
    EXPECT_EQ(fit.band.top, fit.picture.top + fit.picture.height);
    EXPECT_GE(fit.band.width, fit.picture.width);
    EXPECT_LE(fit.band.left + fit.band.width, c.width);
    // No two pictures (with their bands) overlap.
    for (std::size_t j = 0; j < i; ++j) {
      const PictureFit& other = arranged.fits[j];
      const bool apart = fit.band.left >= other.band.left + other.band.width ||
                         other.band.left >= fit.band.left + fit.band.width ||
                         fit.picture.top >= other.band.top + other.band.height ||
                         other.picture.top >= fit.band.top + fit.band.height;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  // The later pictures stand in reading order: to the right, or below.
  for (std::size_t i = 1; i < arranged.fits.size(); ++i) {
    const SurfaceRect& a = arranged.fits[i - 1].picture;
    const SurfaceRect& b = arranged.fits[i].picture;
    EXPECT_TRUE(b.left > a.left || b.top > a.top) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Arrangement,
    ::testing::Values(
        // Three at scale 1 side by side on a full HD screen, though two above one were larger.
        ArrangementCase{"three_full_hd", 1920, 1080, 3, 3, 1, 640},
        ArrangementCase{"two_full_hd", 1920, 1080, 2, 2, 1, 960},
        // A projector: three are largest two above one, two side by side.
        ArrangementCase{"three_projector", 1024, 768, 3, 2, 2, 437},
        ArrangementCase{"two_projector", 1024, 768, 2, 2, 1, 512},
        // An upright screen: stacked.
        ArrangementCase{"two_upright", 768, 1024, 2, 1, 2, 608},
        ArrangementCase{"three_upright", 600, 1600, 3, 1, 3, 600},
        // Four times full HD: side by side, at a whole factor each.
        ArrangementCase{"three_4k", 3840, 2160, 3, 3, 1, 1280}),
    [](const ::testing::TestParamInfo<ArrangementCase>& info) { return info.param.name; });

// Whole factors only, but never pictures over each other: below a factor of 1 even nearest
// makes them as large as fits, and at 1 or more it keeps the whole factor.
TEST(Arrangement, NearestNeverLetsPicturesCoverEachOther) {
  const platform::PictureArrangement small =
      platform::arrange_pictures(1024, 768, 3, PictureFilter::kNearest, 3);
  for (const PictureFit& fit : small.fits)
    EXPECT_LE(fit.picture.width, 512);
  EXPECT_LE(small.fits[0].picture.left + small.fits[0].picture.width, small.fits[1].picture.left);
  const platform::PictureArrangement large =
      platform::arrange_pictures(2560, 1440, 3, PictureFilter::kNearest, 3);
  for (const PictureFit& fit : large.fits) {
    EXPECT_EQ(fit.picture.width, 640);
    EXPECT_FALSE(fit.smooth);
  }
}
