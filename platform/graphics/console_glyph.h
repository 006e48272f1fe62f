#pragma once

#include <cstdint>

#include "platform/core/framebuffer.h"

namespace platform {

inline constexpr int kConsoleCellWidth = 8;
inline constexpr int kConsoleCellHeight = 16;

// Draws the 8 x 16 console glyph of code page 866 byte `code` over the whole cell at (column, row),
// whose top-left pixel is (column * 8, row * 16): set bits in `foreground`, the rest in
// `background`. A cell off the screen is clipped.
void draw_console_glyph(Framebuffer& screen, int column, int row, std::uint8_t code,
                        std::uint8_t foreground, std::uint8_t background);

}  // namespace platform
