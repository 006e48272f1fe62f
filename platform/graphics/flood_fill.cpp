#include "platform/graphics/flood_fill.h"

#include <array>

#include "platform/graphics/graphics.h"
#include "platform/machine.h"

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

// Visits the region span by span: a span is grown left and right from a seed, and the rows
// above and below it are searched for further seeds. An explicit stack keeps it non-recursive.
class RegionFinder {
 public:
  RegionFinder(const Framebuffer& screen, std::uint8_t border)
      : screen_(screen), border_(border), visited_(kScreenWidth * kScreenHeight, false) {}

  std::vector<Span> find(int x, int y) {
    if (!open(x, y)) return {};
    seeds_.push_back(
        {static_cast<std::int16_t>(y), static_cast<std::int16_t>(x), static_cast<std::int16_t>(x)});
    while (!seeds_.empty()) {
      const Span seed = seeds_.back();
      seeds_.pop_back();
      if (open(seed.x_first, seed.y)) grow_span(seed.x_first, seed.y);
    }
    return std::move(region_);
  }

 private:
  bool open(int x, int y) const {
    return Framebuffer::contains(x, y) && !visited_[index(x, y)] && screen_.at(x, y) != border_;
  }
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }

  void grow_span(int x, int y) {
    int first = x;
    int last = x;
    while (open(first - 1, y))
      --first;
    while (open(last + 1, y))
      ++last;
    for (int i = first; i <= last; ++i)
      visited_[index(i, y)] = true;
    region_.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(first),
                       static_cast<std::int16_t>(last)});
    queue_seeds(first, last, y - 1);
    queue_seeds(first, last, y + 1);
  }

  // Queues one seed for every run of open pixels of row y between x_first and x_last.
  void queue_seeds(int x_first, int x_last, int y) {
    bool in_run = false;
    for (int x = x_first; x <= x_last; ++x) {
      const bool is_open = open(x, y);
      if (is_open && !in_run) {
        seeds_.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(x)});
      }
      in_run = is_open;
    }
  }

  const Framebuffer& screen_;
  std::uint8_t border_;
  std::vector<bool> visited_;
  std::vector<Span> seeds_;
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
    screen.touch();
  }
}

void floodfill(int x, int y, int border) {
  Machine& m = machine();
  const auto spans = find_fill_region(m.screen, x, y, static_cast<std::uint8_t>(border & 0x0F));
  paint_spans(m.screen, spans, fill_pattern(m.draw.fill_style), m.draw.fill_colour);
}

}  // namespace platform
