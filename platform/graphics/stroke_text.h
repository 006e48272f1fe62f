#pragma once

#include <string_view>

#include "platform/graphics/fonts.h"

// Text in a stroked font, drawn with line() so that it follows the current line style and colour.
namespace platform {

// A size's magnification of the font units, num / den.
struct StrokeScale {
  int num;
  int den;
};

// Sizes 1..10; size 0 is the font's natural size 4 and other sizes are clamped into 1..10.
StrokeScale stroke_scale(int size);

// `units` font units in pixels at `scale`, rounded half up.
int scale_units(int units, StrokeScale scale);

// Draws `text` with the top of the capitals at y and the first glyph's cell starting at x.
// Codes outside the font advance as a space.
void draw_stroke_text(const fonts::StrokeFont& font, int x, int y, std::string_view text, int size,
                      bool vertical);
int stroke_text_width(const fonts::StrokeFont& font, std::string_view text, int size);
// From the top of the capitals to the lowest descender.
int stroke_text_height(const fonts::StrokeFont& font, int size);

}  // namespace platform
