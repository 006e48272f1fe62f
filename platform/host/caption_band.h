#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/console_font.h"
#include "platform/run/host.h"

// The caption band of the window: two lines below the picture, in the console font, that say
// what the picture shows and the state of the run. It is the window's alone: no picture, snapshot
// or recording of the screen holds it.
namespace platform {

// The band's two lines, in UTF-8.
struct BandText {
  std::string caption;  // what the picture shows: the flow class and Q, the pass, the step
  std::string state;    // paused and how to go on, or the picture just saved; may be empty
  bool operator==(const BandText&) const = default;
};

// The band for `indication`, in the language of `code` ("uk", "en"; another: Ukrainian).
BandText band_text(const Indication& indication, std::string_view code);

// The window title: the state of the run first, so that a narrow title bar still shows it, then
// the program's name.
std::string window_title(const Indication& indication, std::string_view code);

// The code page 866 codes that write `utf8` in the console font: a character the code page lacks
// is written by one that looks the same (і as i, — as -), else by '?'.
std::vector<std::uint8_t> band_codes(std::string_view utf8);

// Draws `text` into a band of width x height pixels at `out` (0x00RRGGBB, rows `pitch` pixels
// apart): black, the caption in white and the state in yellow under it, each line centred, the
// font enlarged `text_scale` times. Without a state, a caption too long for one line goes on in
// the second, parted at a space; a line still too long for the band ends in "...".
void draw_band(const BandText& text, const fonts::BitmapFont<16>& font, int text_scale, int width,
               int height, std::uint32_t* out, std::ptrdiff_t pitch);

}  // namespace platform
