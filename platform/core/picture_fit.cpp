#include "platform/core/picture_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/palette.h"

namespace platform {
namespace {

constexpr int kBandLineHeight = 16;  // the console font's
constexpr int kBandMargin = 4;

// Taps of `out_size` output pixels over `in_size` screen pixels. In the picture enlarged by the
// whole factor `p` just above the scale, the output pixel's centre falls between two of its
// pixels; where those are copies of one screen pixel the tap is that pixel alone, else a blend by
// the distance. So only an edge's output pixel blends, and at a whole factor none does.
std::vector<PictureScaler::Tap> taps_of(int out_size, int in_size) {
  const double scale = static_cast<double>(out_size) / in_size;
  const int p = std::max(1, static_cast<int>(std::ceil(scale - 1e-9)));
  std::vector<PictureScaler::Tap> taps(static_cast<std::size_t>(out_size));
  for (int i = 0; i < out_size; ++i) {
    const double enlarged = (i + 0.5) / scale * p - 0.5;
    const double below = std::floor(enlarged);
    const int a = std::clamp(static_cast<int>(std::floor(below / p)), 0, in_size - 1);
    const int b = std::clamp(static_cast<int>(std::floor((below + 1) / p)), 0, in_size - 1);
    const int weight = a == b ? 0 : static_cast<int>(std::lround((enlarged - below) * 256));
    taps[static_cast<std::size_t>(i)] =
        weight >= 256 ? PictureScaler::Tap{b, 0} : PictureScaler::Tap{a, weight};
  }
  return taps;
}

// For each screen pixel, the first and the last output pixel whose tap takes it.
void reach_of(const std::vector<PictureScaler::Tap>& taps, int in_size, std::vector<int>& first,
              std::vector<int>& last) {
  first.assign(static_cast<std::size_t>(in_size), -1);
  last.assign(static_cast<std::size_t>(in_size), -1);
  const auto take = [&](int source, int out) {
    auto& f = first[static_cast<std::size_t>(source)];
    if (f < 0) f = out;
    last[static_cast<std::size_t>(source)] = out;
  };
  for (int out = 0; out < static_cast<int>(taps.size()); ++out) {
    const PictureScaler::Tap& tap = taps[static_cast<std::size_t>(out)];
    take(tap.first, out);
    if (tap.weight > 0) take(tap.first + 1, out);
  }
}

constexpr const std::array<std::uint32_t, kColourCount>& kRgb = kPaletteRgb;

// The picture's size at `scale`, its aspect kept, within width x height.
SurfaceRect sized(double scale) {
  return {0, 0, std::max(1, static_cast<int>(std::lround(kScreenWidth * scale))),
          std::max(1, static_cast<int>(std::lround(kScreenHeight * scale)))};
}

// The picture and the band centred together in the surface.
PictureFit placed(int width, int height, SurfaceRect picture, int band_height, double text_scale,
                  bool smooth) {
  PictureFit fit{.picture = picture, .band = {}, .text_scale = text_scale, .smooth = smooth};
  fit.picture.left = std::max(0, (width - picture.width) / 2);
  fit.picture.top = std::max(0, (height - picture.height - band_height) / 2);
  if (band_height > 0) {
    fit.band = {0, fit.picture.top + picture.height, width, band_height};
  }
  return fit;
}

int band_height_at(double text_scale, int band_lines) {
  return band_lines > 0 ? caption_band_height(text_scale, band_lines) : 0;
}

// As large as fits, the band's letters at the picture's scale (at least 1).
PictureFit smooth_fit(int width, int height, int band_lines) {
  const double lines_height = band_lines > 0 ? band_lines * kBandLineHeight + 2 * kBandMargin : 0;
  const double largest = std::min(static_cast<double>(width) / kScreenWidth,
                                  static_cast<double>(height) / (kScreenHeight + lines_height));
  const double text_scale = std::max(1.0, largest);
  const int band_height = band_height_at(text_scale, band_lines);
  const double scale = std::min(static_cast<double>(width) / kScreenWidth,
                                static_cast<double>(height - band_height) / kScreenHeight);
  return placed(width, height, sized(std::max(scale, 1.0 / kScreenHeight)), band_height, text_scale,
                true);
}

}  // namespace

int caption_band_height(double text_scale, int lines) {
  return static_cast<int>(std::ceil(text_scale * (lines * kBandLineHeight + 2 * kBandMargin)));
}

WholeScale whole_scale_for(int width, int height, int band_lines) {
  for (int k = std::min(width / kScreenWidth, height / kScreenHeight); k > 1; --k) {
    if (kScreenHeight * k + band_height_at(k, band_lines) <= height) return {k, k};
  }
  return {1, 1};
}

PictureFit fit_picture(int width, int height, PictureFilter filter, int band_lines) {
  const WholeScale whole = whole_scale_for(width, height, band_lines);
  const int whole_band = band_height_at(whole.scale, band_lines);
  const int unused = height - kScreenHeight * whole.scale - whole_band;
  const bool fits = kScreenWidth * whole.scale <= width && unused >= 0;
  const bool smooth = filter == PictureFilter::kSharp ||
                      (filter == PictureFilter::kAuto && (unused * 4 > height || !fits));
  if (!smooth) {
    return placed(width, height, sized(whole.scale), whole_band, whole.scale, false);
  }
  return smooth_fit(width, height, band_lines);
}

PictureScaler::PictureScaler(int width, int height)
    : columns_(taps_of(width, kScreenWidth)), rows_(taps_of(height, kScreenHeight)) {
  reach_of(columns_, kScreenWidth, first_column_, last_column_);
  reach_of(rows_, kScreenHeight, first_row_, last_row_);
}

SurfaceRect PictureScaler::reach(const Rect& changed) const {
  if (changed.empty()) return {};
  const auto at = [](const std::vector<int>& edge, int i) {
    return edge[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(edge.size()) - 1))];
  };
  // Every screen pixel is taken by some output pixel when the output is at least as large; a
  // smaller one may skip some, so the search widens to the nearest that are taken.
  const auto first_of = [&](const std::vector<int>& first, int i) {
    for (int j = i; j < static_cast<int>(first.size()); ++j) {
      if (at(first, j) >= 0) return at(first, j);
    }
    return static_cast<int>(first.size());
  };
  const auto last_of = [&](const std::vector<int>& last, int i) {
    for (int j = i; j >= 0; --j) {
      if (at(last, j) >= 0) return at(last, j);
    }
    return -1;
  };
  const int left = first_of(first_column_, changed.left);
  const int right = last_of(last_column_, changed.right);
  const int top = first_of(first_row_, changed.top);
  const int bottom = last_of(last_row_, changed.bottom);
  if (right < left || bottom < top) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

void PictureScaler::scale_row(const Framebuffer& screen, int source_row, const SurfaceRect& area,
                              std::uint32_t* out) const {
  const std::uint8_t* in = screen.row(source_row);
  for (int x = 0; x < area.width; ++x) {
    const Tap& tap = columns_[static_cast<std::size_t>(area.left + x)];
    const std::uint32_t first = kRgb[in[tap.first] & 0x0F];
    out[x] = tap.weight == 0 ? first : blend_rgb(first, kRgb[in[tap.first + 1] & 0x0F], tap.weight);
  }
}

void PictureScaler::blend_row(const Framebuffer& screen, const SurfaceRect& area, const Tap& row,
                              std::uint32_t* out) const {
  scale_row(screen, row.first, area, out);
  if (row.weight == 0) return;
  lower_row_.resize(static_cast<std::size_t>(area.width));
  scale_row(screen, row.first + 1, area, lower_row_.data());
  for (int x = 0; x < area.width; ++x)
    out[x] = blend_rgb(out[x], lower_row_[static_cast<std::size_t>(x)], row.weight);
}

void PictureScaler::scale(const Framebuffer& screen, const SurfaceRect& area, std::uint32_t* out,
                          std::ptrdiff_t pitch) const {
  const std::uint32_t* previous = nullptr;
  const Tap* previous_tap = nullptr;
  for (int y = 0; y < area.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(area.top + y)];
    std::uint32_t* line = out + pitch * y;
    if (previous_tap != nullptr && previous_tap->first == tap.first &&
        previous_tap->weight == tap.weight) {
      std::copy(previous, previous + area.width, line);  // the same screen rows once more
    } else {
      blend_row(screen, area, tap, line);
    }
    previous = line;
    previous_tap = &tap;
  }
}

}  // namespace platform

namespace platform {
namespace {

// The pictures in `columns` x `rows` cells of the surface, the last row centred when it is not
// full.
PictureArrangement arranged_in(int width, int height, int count, int columns, int rows,
                               PictureFilter filter, int band_lines) {
  PictureArrangement arrangement{.columns = columns, .rows = rows, .fits = {}};
  const int cell_width = width / columns;
  const int cell_height = height / rows;
  // Below a whole factor of 1 the pictures would cover each other: there even --filter nearest
  // makes them as large as fits, as sharp-bilinear does.
  const int band = band_lines > 0 ? caption_band_height(1, band_lines) : 0;
  const bool below_one = cell_width < kScreenWidth || cell_height < kScreenHeight + band;
  const PictureFilter cell_filter =
      filter == PictureFilter::kNearest && below_one ? PictureFilter::kSharp : filter;
  const PictureFit cell_fit = fit_picture(cell_width, cell_height, cell_filter, band_lines);
  for (int i = 0; i < count; ++i) {
    const int row = i / columns;
    const int in_row = std::min(columns, count - row * columns);
    const int row_left = (width - in_row * cell_width) / 2;
    const int left = row_left + (i % columns) * cell_width;
    const int top = row * cell_height;
    PictureFit fit = cell_fit;
    fit.picture.left += left;
    fit.picture.top += top;
    if (!fit.band.empty()) {
      fit.band.left += left;
      fit.band.top += top;
    }
    arrangement.fits.push_back(fit);
  }
  return arrangement;
}

}  // namespace

PictureArrangement arrange_pictures(int width, int height, int count, PictureFilter filter,
                                    int band_lines) {
  count = std::clamp(count, 1, 3);
  const PictureArrangement side_by_side =
      arranged_in(width, height, count, count, 1, filter, band_lines);
  const int cell_width = width / count;
  const int band = band_lines > 0 ? caption_band_height(1, band_lines) : 0;
  if (cell_width >= kScreenWidth && height >= kScreenHeight + band) return side_by_side;
  PictureArrangement best = side_by_side;
  const auto consider = [&](int columns, int rows) {
    PictureArrangement other = arranged_in(width, height, count, columns, rows, filter, band_lines);
    if (other.fits.front().picture.width > best.fits.front().picture.width) best = other;
  };
  if (count == 3) consider(2, 2);
  consider(1, count);
  return best;
}

}  // namespace platform
