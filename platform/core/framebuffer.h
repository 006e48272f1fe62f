#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kColourCount = 16;

// A rectangle of screen pixels, both corners inside it; empty when right < left.
struct Rect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  static constexpr Rect whole_screen() { return {0, 0, kScreenWidth - 1, kScreenHeight - 1}; }
  bool empty() const { return right < left || bottom < top; }
  int width() const { return empty() ? 0 : right - left + 1; }
  int height() const { return empty() ? 0 : bottom - top + 1; }
  // Grows the rectangle to cover the pixels [x_first, x_last] of row y.
  void add(int y, int x_first, int x_last) {
    if (empty()) {
      *this = {x_first, y, x_last, y};
      return;
    }
    left = std::min(left, x_first);
    right = std::max(right, x_last);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  bool operator==(const Rect&) const = default;
};

// The 16-colour picture: one palette index (0..15) a pixel, row after row.
// `revision` grows with every change, so a host can tell whether there is anything new to show,
// and `changed` covers every pixel written since it was last taken.
class Framebuffer {
 public:
  static bool contains(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
  }

  std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
  // Writes one pixel; a point off the screen is clipped.
  void set(int x, int y, std::uint8_t colour) {
    if (!contains(x, y)) return;
    pixels_[index(x, y)] = colour;
    changed_.add(y, x, x);
    ++revision_;
  }
  // Sets pixels [x_first, x_last] of row y, clipped to the screen.
  void fill_row(int y, int x_first, int x_last, std::uint8_t colour);
  // Sets pixels [y_first, y_last] of column x, clipped to the screen.
  void fill_column(int x, int y_first, int y_last, std::uint8_t colour);
  void clear(std::uint8_t colour = 0);
  // Moves every row up by `rows`, filling the freed rows at the bottom with `colour`.
  void scroll_up(int rows, std::uint8_t colour);
  // Copies the pixels of `area` from `other`.
  void copy_from(const Framebuffer& other, const Rect& area);

  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* row(int y) { return pixels_.data() + index(0, y); }
  const std::uint8_t* row(int y) const { return pixels_.data() + index(0, y); }
  // Marks `area` as written, for code that writes through row().
  void touch(const Rect& area = Rect::whole_screen());
  std::uint64_t revision() const { return revision_; }
  // Takes the place of `earlier`: its revisions go on from that one's, so that whoever watched
  // `earlier` sees any picture of this one as new.
  void follow(const Framebuffer& earlier) { revision_ = earlier.revision_ + 1; }
  // The pixels written since the last call, and forgets them.
  Rect take_changed() { return std::exchange(changed_, Rect{}); }

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }

  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  std::uint64_t revision_ = 0;
  Rect changed_;
};

// The smallest rectangle within `area` that holds every pixel where `now` differs from `before`;
// empty when they agree there.
Rect difference(const Framebuffer& now, const Framebuffer& before,
                const Rect& area = Rect::whole_screen());

}  // namespace platform
