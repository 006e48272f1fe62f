// settextstyle, outtextxy, textwidth and textheight: the 8 x 8 bitmap font (font 0) and the
// stroked Gothic font (font 4), acting on the current machine's text style and colour.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/graphics/fonts.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/stroke_text.h"
#include "platform/graphics/text_placement.h"
#include "platform/run/machine.h"

namespace platform {

namespace {

constexpr int kBitmapFont = 0;
constexpr int kGothicFont = 4;
constexpr int kVertical = 1;
constexpr int kMaxCharSize = 10;
constexpr int kGlyphSide = 8;

std::string_view text_of(const char* text) {
  return text ? std::string_view(text) : "";
}

// Size 0 of the bitmap font is drawn as size 1.
int bitmap_size(int char_size) {
  return std::max(char_size, 1);
}

// A glyph pixel magnified to a size x size block, at `along`, `across` pixels into the line.
void fill_block(Framebuffer& screen, const TextPlacement& place, int along, int across, int size,
                std::uint8_t colour) {
  for (int dv = 0; dv < size; ++dv) {
    for (int du = 0; du < size; ++du) {
      screen.set(place.screen_x(along + du, across + dv), place.screen_y(along + du, across + dv),
                 colour);
    }
  }
}

// Set bits are drawn in `colour`; clear bits leave the screen as it is.
void draw_bitmap_glyph(Framebuffer& screen, const TextPlacement& place, int start, int size,
                       std::uint8_t code, std::uint8_t colour) {
  const auto& rows = fonts::kText8x8.glyphs[code];
  for (int row = 0; row < kGlyphSide; ++row) {
    for (int bit = 0; bit < kGlyphSide; ++bit) {
      if (rows[static_cast<std::size_t>(row)] & (0x80 >> bit)) {
        fill_block(screen, place, start + bit * size, row * size, size, colour);
      }
    }
  }
}

void draw_bitmap_text(int x, int y, std::string_view text) {
  Machine& m = machine();
  const int size = bitmap_size(m.draw.char_size);
  const int advance = kGlyphSide * size;
  const TextPlacement place{x, y, m.draw.text_direction == kVertical,
                            advance * static_cast<int>(text.size())};
  int start = 0;
  for (char c : text) {
    draw_bitmap_glyph(m.screen, place, start, size, static_cast<std::uint8_t>(c), m.draw.colour);
    start += advance;
  }
}

}  // namespace

// Only fonts 0 and 4 exist: any other font records grFontNotFound and leaves font 0 at size 1.
// Sizes above 10 are drawn as 10.
void settextstyle(int font, int direction, int charsize) {
  DrawState& draw = machine().draw;
  draw.text_direction = direction;
  if (font != kBitmapFont && font != kGothicFont) {
    machine().graph_result = grFontNotFound;
    draw.font = kBitmapFont;
    draw.char_size = 1;
    return;
  }
  draw.font = font;
  draw.char_size = std::clamp(charsize, 0, kMaxCharSize);
}

void outtextxy(int x, int y, const char* text) {
  const DrawState& draw = machine().draw;
  if (draw.font == kGothicFont) {
    draw_stroke_text(fonts::kGothic, x, y, text_of(text), draw.char_size,
                     draw.text_direction == kVertical);
  } else {
    draw_bitmap_text(x, y, text_of(text));
  }
}

// The length of the text along its reading direction, in pixels.
int textwidth(const char* text) {
  const DrawState& draw = machine().draw;
  if (draw.font == kGothicFont) {
    return stroke_text_width(fonts::kGothic, text_of(text), draw.char_size);
  }
  return kGlyphSide * bitmap_size(draw.char_size) * static_cast<int>(text_of(text).size());
}

// The height of a line of text: for the stroked font from the top of the capitals to the lowest
// descender.
int textheight(const char* /*text*/) {
  const DrawState& draw = machine().draw;
  if (draw.font == kGothicFont) return stroke_text_height(fonts::kGothic, draw.char_size);
  return kGlyphSide * bitmap_size(draw.char_size);
}

}  // namespace platform
