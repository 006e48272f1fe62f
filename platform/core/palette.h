#pragma once

#include <array>
#include <cstdint>

#include "platform/core/framebuffer.h"

namespace platform {

// The standard PC colours, as 0xRRGGBB: the one table that every host, picture and recording
// shows the 16 palette indices with.
inline constexpr std::array<std::uint32_t, kColourCount> kPaletteRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Rgb {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};

// The colour of a palette index; only its low four bits count.
constexpr Rgb rgb_of(std::uint8_t index) {
  const std::uint32_t rgb = kPaletteRgb[index & 0x0F];
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb)};
}

// The whole palette as the colour maps of PNG and GIF take it, index after index.
constexpr std::array<Rgb, kColourCount> palette_colours() {
  std::array<Rgb, kColourCount> colours{};
  for (int i = 0; i < kColourCount; ++i)
    colours[static_cast<std::size_t>(i)] = rgb_of(static_cast<std::uint8_t>(i));
  return colours;
}

// Writes `area` of `screen` as RGBA bytes, row after row, `pitch` bytes apart, into `out`.
void expand_rgba(const Framebuffer& screen, const Rect& area, std::uint8_t* out, std::size_t pitch);

}  // namespace platform
