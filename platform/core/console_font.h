#pragma once

#include <array>
#include <cstdint>

// The bitmap fonts compiled into the program, generated at build time from the Debian font
// files. The console font is here, with the data every layer shares, because the window writes
// its captions in it too.
namespace platform::fonts {

// 256 glyphs indexed by code page 866 byte; one byte a row, the leftmost pixel in bit 7.
template <int Height>
struct BitmapFont {
  std::array<std::array<std::uint8_t, Height>, 256> glyphs;
};

extern const BitmapFont<16> kConsole8x16;  // console text on the graphics screen

}  // namespace platform::fonts
