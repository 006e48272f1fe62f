#include "platform/graphics/flood_fill.h"

#include <array>
#include <cstring>

#include "platform/graphics/graphics.h"
#include "platform/run/machine.h"

namespace platform {
namespace {

constexpr std::array<std::array<std::uint8_t, 8>, 12> kFillPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 2 lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 light slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // 4 slashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // 5 back slashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 6 light back slashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
}};

// Visits the region run by run. A run is a maximal stretch of one row without the border
// colour, so it is known by its row and first pixel; the runs of the rows above and below that
// touch it are queued on an explicit stack, which keeps the search non-recursive. The rows are
// searched for the border byte with memchr and memrchr rather than pixel by pixel.
class RegionFinder {
 public:
  RegionFinder(const Framebuffer& screen, std::uint8_t border) : screen_(screen), border_(border) {}

  std::vector<Span> find(int x, int y) {
    if (!Framebuffer::contains(x, y) || screen_.at(x, y) == border_) return {};
    push_run_at(x, y);
    while (!pending_.empty()) {
      const Span run = pending_.back();
      pending_.pop_back();
      region_.push_back(run);
      if (run.y > 0) queue_runs(run.x_first, run.x_last, run.y - 1);
      if (run.y + 1 < kScreenHeight) queue_runs(run.x_first, run.x_last, run.y + 1);
    }
    return std::move(region_);
  }

 private:
  // First and last pixel of the run of row y that holds x. Precondition: (x, y) is open.
  int run_first(int x, int y) const {
    const auto* row = screen_.row(y);
    const void* border = memrchr(row, border_, static_cast<std::size_t>(x));
    return border == nullptr ? 0
                             : static_cast<int>(static_cast<const std::uint8_t*>(border) - row) + 1;
  }
  int run_last(int x, int y) const {
    const auto* row = screen_.row(y);
    const void* border = std::memchr(row + x, border_, static_cast<std::size_t>(kScreenWidth - x));
    return border == nullptr ? kScreenWidth - 1
                             : static_cast<int>(static_cast<const std::uint8_t*>(border) - row) - 1;
  }

  // Queues the run holding the open pixel (x, y) unless it was queued before; returns its end.
  int push_run_at(int x, int y) {
    const int first = run_first(x, y);
    const int last = run_last(x, y);
    const std::size_t key = key_of(first, y);
    if (!visited_[key]) {
      visited_[key] = true;
      pending_.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(first),
                          static_cast<std::int16_t>(last)});
    }
    return last;
  }

  // Queues every run of row y that touches the columns x_first..x_last.
  void queue_runs(int x_first, int x_last, int y) {
    const auto* row = screen_.row(y);
    for (int x = x_first; x <= x_last; ++x) {
      if (row[x] == border_) continue;
      x = push_run_at(x, y);
    }
  }

  const Framebuffer& screen_;
  std::uint8_t border_;
  static std::size_t key_of(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }

  // One bit a pixel, set at the first pixel of each run queued.
  std::vector<bool> visited_ = std::vector<bool>(kScreenWidth * kScreenHeight, false);
  std::vector<Span> pending_;
  std::vector<Span> region_;
};

}  // namespace

std::vector<Span> find_fill_region(const Framebuffer& screen, int x, int y, std::uint8_t border) {
  return RegionFinder(screen, border).find(x, y);
}

const std::uint8_t* fill_pattern(int style) {
  const bool known = style >= 0 && style < static_cast<int>(kFillPatterns.size());
  return kFillPatterns[known ? static_cast<std::size_t>(style) : 1].data();
}

void paint_spans(Framebuffer& screen, const std::vector<Span>& spans, const std::uint8_t* pattern,
                 std::uint8_t colour) {
  for (const Span& span : spans) {
    const std::uint8_t bits = pattern[span.y & 7];
    if (bits == 0xFF || bits == 0x00) {
      screen.fill_row(span.y, span.x_first, span.x_last, bits == 0xFF ? colour : 0);
      continue;
    }
    std::uint8_t* row = screen.row(span.y);
    for (int x = span.x_first; x <= span.x_last; ++x) {
      row[x] = (bits & (0x80 >> (x & 7))) != 0 ? colour : 0;
    }
    screen.touch({span.x_first, span.y, span.x_last, span.y});
  }
}

void floodfill(int x, int y, int border) {
  Machine& m = machine();
  const auto spans = find_fill_region(m.screen, x, y, static_cast<std::uint8_t>(border & 0x0F));
  paint_spans(m.screen, spans, fill_pattern(m.draw.fill_style), m.draw.fill_colour);
}

}  // namespace platform
