#pragma once

#include <array>
#include <cstdint>

#include "platform/core/console_font.h"

// The fonts compiled into the program, generated at build time from the Debian font files.
namespace platform::fonts {

extern const BitmapFont<8> kText8x8;  // font 0 of outtextxy

// One pen movement of a stroked glyph, in font units relative to the glyph's origin;
// y grows downwards. `draw` false lifts the pen and moves it.
struct StrokeMove {
  std::int8_t x;
  std::int8_t y;
  bool draw;
};

struct StrokeGlyph {
  std::int8_t left;   // left edge of the advance cell
  std::int8_t right;  // right edge; the advance is right - left
  std::uint16_t first_move;
  std::uint16_t move_count;
};

// A stroked font covering codes first_code..last_code.
struct StrokeFont {
  std::uint8_t first_code;
  std::uint8_t last_code;
  const StrokeGlyph* glyphs;
  const StrokeMove* moves;
  std::int8_t top;       // highest point of the capitals: the top of a line of text
  std::int8_t baseline;  // the line the capitals stand on
  std::int8_t bottom;    // lowest point of the descenders
};

extern const StrokeFont kGothic;  // font 4

}  // namespace platform::fonts
