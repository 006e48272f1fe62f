#pragma once

// Reads the window's caption band back from its pixels: the glyph of each cell of each line,
// matched against the console font, so that a test sees what a person would read.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/console_font.h"
#include "platform/core/picture_fit.h"
#include "platform/host/caption_band.h"

namespace canal_test {

// A band of `lines` lines drawn for `text` at `layout`, `width` pixels wide.
class BandReader {
 public:
  BandReader(const platform::BandText& text, const platform::BandLayout& layout, int width,
             int lines)
      : layout_(layout),
        width_(width),
        height_(platform::caption_band_height(layout.text_scale, lines)),
        pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0x123456u) {
    platform::draw_band(text, platform::fonts::kConsole8x16, layout, width_, height_,
                        pixels_.data(), width_);
  }

  int height() const { return height_; }
  std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

  // The codes of line `line` (from 0), `cells` long, centred as the band centres them, read in
  // `colour`: each the first code whose glyph the cell shows (Latin a for Cyrillic а, which
  // look alike); a cell that matches no glyph reads as 0xFF. Each font pixel is read at the first
  // band pixel that shows it.
  std::vector<std::uint8_t> line(int line, int cells, std::uint32_t colour) const {
    const double s = layout_.text_scale;
    const int left = platform::band_line_left(layout_, width_, static_cast<std::size_t>(cells));
    const int top = static_cast<int>(std::ceil((4 + 16 * line) * s));
    std::vector<std::uint8_t> codes;
    for (int cell = 0; cell < cells; ++cell) {
      std::array<std::uint8_t, 16> rows{};
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          const int px = left + static_cast<int>(std::ceil((cell * 8 + x) * s));
          const int py = top + static_cast<int>(std::ceil(y * s));
          if (px < width_ && py < height_ && at(px, py) == colour) {
            rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
          }
        }
      }
      codes.push_back(glyph_code(rows));
    }
    return codes;
  }

  // The first code drawn as `code` is: what line() reads for it.
  static std::uint8_t look_alike(std::uint8_t code) {
    return glyph_code(platform::fonts::kConsole8x16.glyphs[code]);
  }
  static std::vector<std::uint8_t> look_alikes(std::vector<std::uint8_t> codes) {
    for (std::uint8_t& code : codes)
      code = look_alike(code);
    return codes;
  }

 private:
  static std::uint8_t glyph_code(const std::array<std::uint8_t, 16>& rows) {
    static const std::map<std::array<std::uint8_t, 16>, std::uint8_t> kCodes = [] {
      std::map<std::array<std::uint8_t, 16>, std::uint8_t> codes;
      for (int code = 255; code >= 0x20; --code)  // the first code of a glyph stays
        codes[platform::fonts::kConsole8x16.glyphs[static_cast<std::size_t>(code)]] =
            static_cast<std::uint8_t>(code);
      return codes;
    }();
    const auto found = kCodes.find(rows);
    return found != kCodes.end() ? found->second : 0xFF;
  }

  platform::BandLayout layout_;
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace canal_test
