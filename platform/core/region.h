#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/framebuffer.h"

namespace platform {

// A part of the screen as a short list of rectangles, at most kMostRects: what changed from one
// presented picture to the next, so that a host sends those pixels and few others.
class Region {
 public:
  static constexpr std::size_t kMostRects = 16;

  Region() = default;
  static Region whole_screen();

  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  // The smallest rectangle that holds the region.
  Rect bounds() const;
  // The pixels of its rectangles.
  std::uint64_t area() const;
  // The pixels the region was made to hold, no more than area(): the pixels that changed.
  std::uint64_t pixels() const { return pixels_; }

  // The region where `now` differs from `before` within `area`: each changed row's runs of
  // changed pixels (short unchanged gaps taken along), joined into rectangles where that sends
  // few unchanged pixels more, and joined further while there are more than kMostRects.
  static Region difference(const Framebuffer& now, const Framebuffer& before,
                           const Rect& area = Rect::whole_screen());

 private:
  std::vector<Rect> rects_;
  std::uint64_t pixels_ = 0;
};

}  // namespace platform
