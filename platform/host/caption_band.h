#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/console_font.h"
#include "platform/run/host.h"

// The caption band of the window: lines below the picture, in the console font, that say what
// the picture shows and the state of the run, always whole. It is the window's alone: no picture,
// snapshot or recording of the screen holds it.
namespace platform {

// The band's two lines, in UTF-8.
struct BandText {
  std::string caption;  // what the picture shows: the flow class and Q, the pass, the step
  std::string state;    // paused and how to go on, or the picture just saved; may be empty
  bool operator==(const BandText&) const = default;
};

// The band for `indication`, in the language of `code` ("uk", "en"; another: Ukrainian).
BandText band_text(const Indication& indication, std::string_view code);

// The window title: the state of the run first, so that a narrow title bar still shows it (paused
// and where; while a pass plays, the flow class, Q and the pass; a picture just saved), then the
// program's name, both in the language of `code`.
std::string window_title(const Indication& indication, std::string_view code);

// The program's name as the window's title ends with it, in the language of `code` (Ukrainian,
// kWindowTitle, for a language the captions lack).
std::string_view program_name(std::string_view code);

// What the window says of full screen, in the language of `code`: how to leave it, and, in a
// small window on a small screen, that F11 fills the screen.
struct WindowHints {
  const char* leave_fullscreen;
  const char* fill_screen;
};
WindowHints window_hints(std::string_view code);

// The code page 866 codes that write `utf8` in the console font: a character the code page lacks
// is written by one that looks the same (і as i, — as -), else by '?'.
std::vector<std::uint8_t> band_codes(std::string_view utf8);

// Where the band's lines go across a band `width` pixels wide, its letters `text_scale` times
// the font's 8 x 16: a margin on each side (in full screen at least 2.5% of the width, which a
// television's overscan may cut) and how many characters a line holds between the margins.
struct BandLayout {
  double text_scale = 1;
  int margin = 0;
  int columns = 1;
};
BandLayout band_layout(int width, double text_scale, bool fullscreen);

// One line of the band: its code page 866 codes, and whether it belongs to the state.
struct BandLine {
  std::vector<std::uint8_t> codes;
  bool state = false;
  bool operator==(const BandLine&) const = default;
};

// The band's lines for `text`, `columns` characters at most each: the caption, then the state,
// each parted at spaces into as many lines as it needs (a word longer than a line is parted
// where the line ends). Nothing is left out.
std::vector<BandLine> band_lines(const BandText& text, int columns);

// Draws `text` into a band of width x height pixels at `out` (0x00RRGGBB, rows `pitch` pixels
// apart) laid out by `layout`: black, the caption's lines in white and the state's in yellow
// under them, each line centred between the margins, the font enlarged `layout.text_scale` times
// (a pixel of the band shows the font pixel under it). Lines past the band's height are cut; the
// window keeps room for them all (band_lines()).
void draw_band(const BandText& text, const fonts::BitmapFont<16>& font, const BandLayout& layout,
               int width, int height, std::uint32_t* out, std::ptrdiff_t pitch);

// Where the left of line `codes` starts in a band laid out by `layout`, `width` pixels wide.
int band_line_left(const BandLayout& layout, int width, std::size_t codes);

}  // namespace platform
