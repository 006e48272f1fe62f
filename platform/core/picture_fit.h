#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/framebuffer.h"

// How the 640 x 480 picture, and the caption band below it, fill a window or a screen, and the
// scaler that draws the picture at that size. Plain values in and out, so that every host can
// follow the same rule and the rule is tested without a display.
namespace platform {

// How the picture is enlarged: the rule below, or one way always.
enum class PictureFilter {
  kAuto,     // nearest-pixel at a whole factor, sharp-bilinear where that leaves much unused
  kNearest,  // always the largest whole factor that fits
  kSharp,    // always as large as fits, sharp-bilinear
};

// A rectangle of surface pixels: [left, left + width) x [top, top + height).
struct SurfaceRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const SurfaceRect&) const = default;
};

// Where the picture and the band lie in a surface, centred together, black around them.
struct PictureFit {
  SurfaceRect picture;
  SurfaceRect band;  // right below the picture, as wide as the surface; empty without a band
  // The band's console font is enlarged by this factor: the picture's own, so that the band's
  // letters are as large as the picture's text (at least 1).
  double text_scale = 1;
  bool smooth = false;  // sharp-bilinear; otherwise picture is 640 x 480 times a whole factor
  bool operator==(const PictureFit&) const = default;
};

// The lines of the band's text that a window keeps room for at least: what the picture shows,
// and the pause or a saved picture.
inline constexpr int kBandLinesAtLeast = 2;

// The band's height for `lines` lines of the 8 x 16 console font enlarged `text_scale` times, and
// a margin above and below.
int caption_band_height(double text_scale, int lines);

// The largest whole factor at which the picture, with a band of `band_lines` lines under it at
// the same factor (0: no band), fits `width` x `height`; at least 1.
struct WholeScale {
  int scale = 1;
  int text_scale = 1;
  bool operator==(const WholeScale&) const = default;
};
WholeScale whole_scale_for(int width, int height, int band_lines);

// The rule: the largest whole factor k that fits, nearest-pixel, while it leaves no more than a
// quarter of the height unused (1920 x 1080: k = 2, the band in the letterbox). Where it leaves
// more (1024 x 768, 1366 x 768, a freely resized window), the picture is as large as fits,
// sharp-bilinear, its aspect kept. The band of `band_lines` lines (0: none) takes the picture's
// scale for its letters, at least 1, so that they are never smaller than the picture's text.
PictureFit fit_picture(int width, int height, PictureFilter filter, int band_lines);

// Draws the 640 x 480 picture at width x height by sharp-bilinear filtering: as if enlarged
// nearest-pixel by the whole factor just above the scale, then reduced bilinearly. Each screen
// pixel so keeps its width (the scale, give or take a blend), and an edge between two colours
// blurs into at most one blended pixel. At a whole factor this is exactly nearest-pixel.
class PictureScaler {
 public:
  PictureScaler(int width, int height);

  int width() const { return static_cast<int>(columns_.size()); }
  int height() const { return static_cast<int>(rows_.size()); }

  // The part of the output (relative to its top-left) that screen pixels of `changed` reach.
  SurfaceRect reach(const Rect& changed) const;

  // Writes `area` of the output (relative to its top-left; inside width() x height()) as
  // 0x00RRGGBB at `out`, the pixel for the area's top-left, rows `pitch` pixels apart.
  void scale(const Framebuffer& screen, const SurfaceRect& area, std::uint32_t* out,
             std::ptrdiff_t pitch) const;

  // One output pixel along one axis: the screen pixel `first` blended with the next one,
  // `weight` / 256 of that next one (0: `first` alone).
  struct Tap {
    int first = 0;
    int weight = 0;
  };
  const std::vector<Tap>& columns() const { return columns_; }
  const std::vector<Tap>& rows() const { return rows_; }

 private:
  // The output row `y` of the screen's rows `first` and the next one, over the area's columns.
  void blend_row(const Framebuffer& screen, const SurfaceRect& area, const Tap& row,
                 std::uint32_t* out) const;
  void scale_row(const Framebuffer& screen, int source_row, const SurfaceRect& area,
                 std::uint32_t* out) const;

  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  // For each screen column (row), the first and last output column (row) that takes it.
  std::vector<int> first_column_, last_column_, first_row_, last_row_;
  mutable std::vector<std::uint32_t> lower_row_;  // the second source row of a blended output row
};

// `weight` / 256 of `b` and the rest of `a`, channel by channel, for 0x00RRGGBB colours.
inline std::uint32_t blend_rgb(std::uint32_t a, std::uint32_t b, int weight) {
  const auto w = static_cast<std::uint32_t>(weight);
  const std::uint32_t red_blue =
      (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t green =
      (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
  return red_blue | green;
}

}  // namespace platform

namespace platform {

// How two or three pictures of a comparison share a surface: in a grid of `columns` x `rows`
// cells of equal size (three in two rows: two above, one centred below), each picture with its
// band fitted into its cell by the rule of fit_picture.
struct PictureArrangement {
  int columns = 1;
  int rows = 1;
  std::vector<PictureFit> fits;  // one a picture, in the order given, in surface pixels
  bool operator==(const PictureArrangement&) const = default;
};

// Side by side where each picture fits there at a whole factor of at least 1 with its band;
// else the grid (side by side, two above one for three, or stacked) that gives each picture the
// largest size, side by side first where two give the same.
PictureArrangement arrange_pictures(int width, int height, int count, PictureFilter filter,
                                    int band_lines);

}  // namespace platform
