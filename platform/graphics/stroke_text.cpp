/*
 * Draws and measures stroked text: each glyph is a run of moves in font units, scaled to pixels,
 * placed for horizontal or vertical text and joined by line(). Drawing and measuring share the
 * same glyph lookup and scaling, so the pen's advance agrees with the reported width. Positions
 * are summed in font units and scaled last.
 */
#include "platform/graphics/stroke_text.h"

#include <algorithm>
#include <array>

#include "platform/graphics/graphics.h"
#include "platform/graphics/text_placement.h"

namespace platform {

namespace {

constexpr int kNaturalSize = 4;

// Size 4 draws one font unit a pixel; size 8 is 5/2 of it, so that the title line stands about
// 52 pixels tall and still fits the screen. The steps between grow roughly geometrically.
constexpr std::array<StrokeScale, 10> kScales = {
    {{1, 2}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}}};

// Rounds towards minus infinity where / truncates towards zero; moves left of or above the origin
// need this.
int floor_div(int a, int b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

const fonts::StrokeGlyph& glyph_of(const fonts::StrokeFont& font, char c) {
  auto code = static_cast<unsigned char>(c);
  // The font must contain the space itself, or the index below falls outside its glyphs.
  if (code < font.first_code || code > font.last_code) code = ' ';
  return font.glyphs[code - font.first_code];
}

int width_units(const fonts::StrokeFont& font, std::string_view text) {
  int units = 0;
  for (char c : text) {
    const auto& glyph = glyph_of(font, c);
    units += glyph.right - glyph.left;
  }
  return units;
}

// Strokes one glyph whose cell starts `pen` font units along the line.
void draw_glyph(const fonts::StrokeFont& font, const fonts::StrokeGlyph& glyph, int pen,
                StrokeScale scale, const TextPlacement& place) {
  int last_x = 0;
  int last_y = 0;
  for (int i = 0; i < glyph.move_count; ++i) {
    const fonts::StrokeMove& move = font.moves[glyph.first_move + i];
    // Scaling the whole sum keeps rounding from piling up: at 1/2, three 5-unit cells end at 8,
    // not 3 * 3 = 9.
    const int along = scale_units(pen + move.x - glyph.left, scale);
    const int across = scale_units(move.y - font.top, scale);
    const int x = place.screen_x(along, across);
    const int y = place.screen_y(along, across);
    // A glyph's first move must not draw, since no previous point exists yet.
    if (move.draw) line(last_x, last_y, x, y);
    last_x = x;
    last_y = y;
  }
}

}  // namespace

StrokeScale stroke_scale(int size) {
  // Must precede the clamp, which would turn 0 into size 1.
  if (size == 0) size = kNaturalSize;
  return kScales[static_cast<std::size_t>(std::clamp(size, 1, 10) - 1)];
}

int scale_units(int units, StrokeScale scale) {
  // Adds one half before flooring: at 1/2, 3 units give 2 and -3 give -1.
  return floor_div(2 * units * scale.num + scale.den, 2 * scale.den);
}

void draw_stroke_text(const fonts::StrokeFont& font, int x, int y, std::string_view text, int size,
                      bool vertical) {
  const StrokeScale scale = stroke_scale(size);
  // Vertical text starts at the bottom of its box, so the full length is needed before the first
  // glyph.
  const TextPlacement place{x, y, vertical, stroke_text_width(font, text, size)};
  int pen = 0;
  for (char c : text) {
    const auto& glyph = glyph_of(font, c);
    draw_glyph(font, glyph, pen, scale, place);
    pen += glyph.right - glyph.left;
  }
}

int stroke_text_width(const fonts::StrokeFont& font, std::string_view text, int size) {
  return scale_units(width_units(font, text), stroke_scale(size));
}

int stroke_text_height(const fonts::StrokeFont& font, int size) {
  return scale_units(font.bottom - font.top, stroke_scale(size));
}

}  // namespace platform
