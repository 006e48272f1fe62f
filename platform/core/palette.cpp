/*
 * Turns palette indices into opaque RGBA bytes, row by row.
 */
#include "platform/core/palette.h"

namespace platform {

void expand_rgba(const Framebuffer& screen, const Rect& area, std::uint8_t* out,
                 std::size_t pitch) {
  // `out` steps by `pitch` whatever the width, so bytes beyond 4 * width in a row stay untouched.
  for (int y = area.top; y <= area.bottom; ++y, out += pitch) {
    const std::uint8_t* in = screen.row(y) + area.left;
    std::uint8_t* pixel = out;
    for (int x = area.left; x <= area.right; ++x, ++in) {
      const Rgb colour = rgb_of(*in);
      *pixel++ = colour.r;
      *pixel++ = colour.g;
      *pixel++ = colour.b;
      *pixel++ = 0xFF;
    }
  }
}

}  // namespace platform
