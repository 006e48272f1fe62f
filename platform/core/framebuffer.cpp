/*
 * Writes runs of pixels into the picture and records what they touched. The fills clip their range
 * first and return with nothing recorded when none of it is on the screen. A write then grows
 * `changed_` and raises `revision_`, while difference() compares two pictures and leaves both
 * records alone.
 */
#include "platform/core/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

void Framebuffer::fill_row(int y, int x_first, int x_last, std::uint8_t colour) {
  if (y < 0 || y >= kScreenHeight) return;
  x_first = std::max(x_first, 0);
  x_last = std::min(x_last, kScreenWidth - 1);
  if (x_first > x_last) return;
  std::memset(row(y) + x_first, colour, static_cast<std::size_t>(x_last - x_first + 1));
  changed_.add(y, x_first, x_last);
  ++revision_;
}

void Framebuffer::fill_column(int x, int y_first, int y_last, std::uint8_t colour) {
  if (x < 0 || x >= kScreenWidth) return;
  y_first = std::max(y_first, 0);
  y_last = std::min(y_last, kScreenHeight - 1);
  if (y_first > y_last) return;
  for (int y = y_first; y <= y_last; ++y)
    pixels_[index(x, y)] = colour;
  // The two end pixels are enough: the rectangle grown to hold both covers the rows between.
  changed_.add(y_first, x, x);
  changed_.add(y_last, x, x);
  ++revision_;
}

void Framebuffer::clear(std::uint8_t colour) {
  pixels_.fill(colour);
  touch();
}

void Framebuffer::scroll_up(int rows, std::uint8_t colour) {
  rows = std::clamp(rows, 0, kScreenHeight);
  const std::size_t kept = static_cast<std::size_t>(kScreenHeight - rows) * kScreenWidth;
  // Old and new places may overlap, hence memmove; with `rows` at 480 `kept` is 0 and the memset
  // below fills the whole screen.
  std::memmove(pixels_.data(), pixels_.data() + static_cast<std::size_t>(rows) * kScreenWidth,
               kept);
  std::memset(pixels_.data() + kept, colour, pixels_.size() - kept);
  touch();
}

void Framebuffer::copy_from(const Framebuffer& other, const Rect& area) {
  for (int y = area.top; y <= area.bottom; ++y) {
    std::memcpy(row(y) + area.left, other.row(y) + area.left,
                static_cast<std::size_t>(area.width()));
  }
  // An empty area's corners could still stretch `changed_`, so it is not passed on.
  if (!area.empty()) touch(area);
}

void Framebuffer::touch(const Rect& area) {
  changed_.add(area.top, area.left, area.right);
  changed_.add(area.bottom, area.left, area.right);
  ++revision_;
}

Rect difference(const Framebuffer& now, const Framebuffer& before, const Rect& area) {
  Rect changed;
  for (int y = area.top; y <= area.bottom; ++y) {
    const std::uint8_t* a = now.row(y);
    const std::uint8_t* b = before.row(y);
    const auto width = static_cast<std::size_t>(area.width());
    // Past this test the row holds a differing pixel, which stops both scans below inside the
    // area.
    if (std::memcmp(a + area.left, b + area.left, width) == 0) continue;
    int first = area.left;
    while (a[first] == b[first])
      ++first;
    int last = area.right;
    while (a[last] == b[last])
      --last;
    changed.add(y, first, last);
  }
  return changed;
}

}  // namespace platform
