#include "platform/core/region.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {
namespace {

// What one more rectangle costs a host to send, counted in pixels: a run of unchanged pixels
// shorter than this is sent along instead of starting a rectangle of its own.
constexpr std::uint64_t kRectCostPixels = 32;

std::uint64_t area_of(const Rect& r) {
  return static_cast<std::uint64_t>(r.width()) * static_cast<std::uint64_t>(r.height());
}

Rect united(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// A rectangle as it is being built, with the pixels it was made to hold.
struct Piece {
  Rect rect;
  std::uint64_t held;  // pixels of the runs joined into it
};

// Appends the runs of changed pixels of row y within [left, right] to `runs`: each from its
// first changed pixel to its last, unchanged gaps of less than kRectCostPixels taken along.
// Returns the number of changed pixels.
std::uint64_t changed_runs(const std::uint8_t* a, const std::uint8_t* b, int y, int left, int right,
                           std::vector<Rect>& runs) {
  std::uint64_t changed = 0;
  const std::size_t first_run = runs.size();
  for (int x = left; x <= right; ++x) {
    if (a[x] == b[x]) continue;
    ++changed;
    if (runs.size() > first_run &&
        static_cast<std::uint64_t>(x - runs.back().right) <= kRectCostPixels) {
      runs.back().right = x;
    } else {
      runs.push_back({x, y, x, y});
    }
  }
  return changed;
}

// Joins `run`, of row y, into an open piece that reaches row y - 1 or y and lies over it or
// beside it, when that sends fewer pixels than a piece of its own; else opens a piece for it.
void join_run(const Rect& run, std::vector<Piece>& open) {
  for (Piece& piece : open) {
    if (piece.rect.bottom < run.top - 1) continue;
    const Rect joined = united(piece.rect, run);
    if (area_of(joined) >= piece.held + area_of(run) + kRectCostPixels) continue;
    piece.rect = joined;
    piece.held += area_of(run);
    return;
  }
  open.push_back({run, area_of(run)});
}

// Orders rectangles by their tops, keeping the order of equal tops, so that every C++ library
// gives one order; the rectangles come nearly in order, as the rows found them.
void sort_by_top(std::vector<Rect>& rects) {
  for (std::size_t i = 1; i < rects.size(); ++i) {
    const Rect rect = rects[i];
    std::size_t j = i;
    for (; j > 0 && rects[j - 1].top > rect.top; --j)
      rects[j] = rects[j - 1];
    rects[j] = rect;
  }
}

// Joins rectangles, ordered by their tops, until at most `most` are left: each time the two of
// a few neighbours in that order whose union sends the fewest pixels more.
void join_down_to(std::size_t most, std::vector<Rect>& rects) {
  constexpr std::size_t kNeighbours = 8;
  while (rects.size() > most) {
    std::size_t best_a = 0;
    std::size_t best_b = 1;
    std::uint64_t best_waste = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t a = 0; a + 1 < rects.size(); ++a) {
      for (std::size_t b = a + 1; b < rects.size() && b <= a + kNeighbours; ++b) {
        const std::uint64_t joined = area_of(united(rects[a], rects[b]));
        const std::uint64_t apart = area_of(rects[a]) + area_of(rects[b]);
        const std::uint64_t waste = joined > apart ? joined - apart : 0;
        if (waste < best_waste) {
          best_waste = waste;
          best_a = a;
          best_b = b;
        }
      }
    }
    rects[best_a] = united(rects[best_a], rects[best_b]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_b));
  }
}

}  // namespace

Region Region::whole_screen() {
  Region region;
  region.rects_.push_back(Rect::whole_screen());
  region.pixels_ = area_of(Rect::whole_screen());
  return region;
}

Rect Region::bounds() const {
  if (rects_.empty()) return {};
  Rect all = rects_.front();
  for (const Rect& r : rects_)
    all = united(all, r);
  return all;
}

std::uint64_t Region::area() const {
  std::uint64_t total = 0;
  for (const Rect& r : rects_)
    total += area_of(r);
  return total;
}

Region Region::difference(const Framebuffer& now, const Framebuffer& before, const Rect& area) {
  Region region;
  std::vector<Piece> open;
  std::vector<Rect> runs;
  for (int y = area.top; y <= area.bottom; ++y) {
    const std::uint8_t* a = now.row(y);
    const std::uint8_t* b = before.row(y);
    if (std::memcmp(a + area.left, b + area.left, static_cast<std::size_t>(area.width())) == 0) {
      continue;
    }
    runs.clear();
    region.pixels_ += changed_runs(a, b, y, area.left, area.right, runs);
    for (const Rect& run : runs)
      join_run(run, open);
    // A piece that this row did not reach is complete.
    std::erase_if(open, [&](const Piece& piece) {
      if (piece.rect.bottom == y) return false;
      region.rects_.push_back(piece.rect);
      return true;
    });
  }
  for (const Piece& piece : open)
    region.rects_.push_back(piece.rect);
  sort_by_top(region.rects_);
  join_down_to(kMostRects, region.rects_);
  return region;
}

}  // namespace platform
