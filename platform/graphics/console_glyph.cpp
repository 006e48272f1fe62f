/*
 * Expands one font byte per row into screen pixels, overwriting the whole cell.
 */
#include "platform/graphics/console_glyph.h"

#include "platform/graphics/fonts.h"

namespace platform {

void draw_console_glyph(Framebuffer& screen, int column, int row, std::uint8_t code,
                        std::uint8_t foreground, std::uint8_t background) {
  const auto& rows = fonts::kConsole8x16.glyphs[code];
  const int left = column * kConsoleCellWidth;
  const int top = row * kConsoleCellHeight;
  for (int y = 0; y < kConsoleCellHeight; ++y) {
    const std::uint8_t bits = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < kConsoleCellWidth; ++x) {
      // Bit 7 is the leftmost pixel: the mask is 0x80 at x = 0 and 0x01 at x = 7.
      screen.set(left + x, top + y, (bits & (0x80 >> x)) ? foreground : background);
    }
  }
}

}  // namespace platform
