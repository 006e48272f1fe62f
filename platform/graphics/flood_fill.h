#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/framebuffer.h"

namespace platform {

// A run of pixels [x_first, x_last] on row y.
struct Span {
  std::int16_t y;
  std::int16_t x_first;
  std::int16_t x_last;
};

// Finds the region a flood fill paints: every pixel reachable from (x, y) by horizontal and
// vertical steps without crossing a pixel of colour `border`. Empty for a seed off the screen or
// on the border. Reads the screen only.
std::vector<Span> find_fill_region(const Framebuffer& screen, int x, int y, std::uint8_t border);

// The 8 x 8 pattern of a fill style, a byte a row, the leftmost pixel in bit 7.
const std::uint8_t* fill_pattern(int style);

// Paints `spans` in the pattern, set bits in `colour` and clear bits in 0, anchored to the
// screen so that neighbouring fills line up.
void paint_spans(Framebuffer& screen, const std::vector<Span>& spans, const std::uint8_t* pattern,
                 std::uint8_t colour);

}  // namespace platform
