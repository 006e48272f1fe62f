#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kColourCount = 16;

// The 16-colour picture: one palette index (0..15) a pixel, row after row.
// `revision` grows with every change, so a host can tell whether there is anything new to show.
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
    ++revision_;
  }
  // Sets pixels [x_first, x_last] of row y, clipped to the screen.
  void fill_row(int y, int x_first, int x_last, std::uint8_t colour);
  void clear(std::uint8_t colour = 0);
  // Moves every row up by `rows`, filling the freed rows at the bottom with `colour`.
  void scroll_up(int rows, std::uint8_t colour);

  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* row(int y) { return pixels_.data() + index(0, y); }
  const std::uint8_t* row(int y) const { return pixels_.data() + index(0, y); }
  void touch() { ++revision_; }
  std::uint64_t revision() const { return revision_; }

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }

  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  std::uint64_t revision_ = 0;
};

// The standard PC colours, as 0xRRGGBB, that every host, picture and recording shows.
inline constexpr std::array<std::uint32_t, kColourCount> kPaletteRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace platform
