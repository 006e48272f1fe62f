#include "platform/host/window_band_view.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// So many lines at most, however long a text: the picture keeps most of the screen.
constexpr int kMostLines = 10;

}  // namespace

bool BandView::set_text(const BandText& text) {
  if (text == text_) return false;
  text_ = text;
  return true;
}

int BandView::lines_for(const SurfaceRect& surface, double text_scale, bool fullscreen) {
  if (!shown_) return 0;
  // A new size, or full screen switched: the room starts anew from the text of the moment, so
  // that the same size with the same text always looks the same, whatever came before.
  if (surface != reserved_for_ || fullscreen != reserved_fullscreen_) {
    reserved_ = kBandLinesAtLeast;
    reserved_for_ = surface;
    reserved_fullscreen_ = fullscreen;
  }
  const int width = surface.width;
  const BandLayout layout = band_layout(width, text_scale, fullscreen);
  const int needed = static_cast<int>(band_lines(text_, layout.columns).size());
  reserved_ = std::clamp(needed, reserved_, kMostLines);
  return reserved_;
}

SurfaceRect BandView::render(const SurfaceRect& band, double text_scale, bool fullscreen) {
  std::vector<std::uint32_t> before = std::move(pixels_);
  const bool resized = band.width != width_ || band.height != height_;
  width_ = band.width;
  height_ = band.height;
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  draw_band(text_, *font_, band_layout(width_, text_scale, fullscreen), width_, height_,
            pixels_.data(), width_);
  if (resized || before.size() != pixels_.size()) return {0, 0, width_, height_};
  return changed_from(before);
}

const std::uint32_t* BandView::pixels_at(int x, int y) const {
  return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_ + x;
}

// The rectangle around the pixels that differ from `before` (empty: none).
SurfaceRect BandView::changed_from(const std::vector<std::uint32_t>& before) const {
  int left = width_, right = -1, top = height_, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const auto i = static_cast<std::size_t>(y * width_ + x);
      if (before[i] == pixels_[i]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace platform
