#include "platform/host/caption_band.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/core/cp866.h"
#include "platform/core/palette.h"
#include "platform/host/window_display.h"
#include "platform/run/captions.h"

namespace platform {
namespace {

constexpr int kLineHeight = 16;  // the console font's
constexpr int kCellWidth = 8;
constexpr int kMargin = 4;  // above the first line, as caption_band_height() counts it
constexpr std::uint32_t kCaptionColour = kPaletteRgb[15];  // white
constexpr std::uint32_t kStateColour = kPaletteRgb[14];    // yellow

// What became of a picture: saved under its name, or not saved, with the reason.
std::string notice_text(const WindowWords& words, const Indication& indication) {
  return (indication.notice_failed ? words.not_saved : words.saved) + indication.notice;
}

// The window's words in the language of `code`, in the captions' block of that language; in the
// first language when none has that code, as the captions are.
const WindowWords& words_of(std::string_view code) {
  const auto languages = caption_languages();
  for (const CaptionLanguage& language : languages) {
    if (language.code == code) return language.words.window;
  }
  return languages.front().words.window;
}

// Characters of the captions that code page 866 lacks, by the ones the console font draws alike.
constexpr std::array<std::pair<char32_t, char>, 13> kLookAlikes = {{
    {U'і', 'i'},
    {U'І', 'I'},
    {U'ґ', '\xA3'},  // г
    {U'Ґ', '\x83'},  // Г
    {U'—', '-'},
    {U'–', '-'},
    {U'’', '\''},
    {U'ʼ', '\''},
    {U'«', '"'},
    {U'»', '"'},
    {U'→', '>'},
    {U'←', '<'},
    {U'…', '.'},
}};

std::uint8_t code_of(char32_t c) {
  if (const auto byte = cp866::from_unicode(c); byte && *byte >= 0x20) return *byte;
  for (const auto& [from, to] : kLookAlikes) {
    if (from == c) return static_cast<std::uint8_t>(to);
  }
  return '?';
}

// `codes` parted at spaces into lines of `columns` at most; a word longer than a line is parted
// where the line ends. The space at a parting is dropped.
std::vector<std::vector<std::uint8_t>> wrapped(const std::vector<std::uint8_t>& codes,
                                               int columns) {
  const auto limit = static_cast<std::size_t>(std::max(1, columns));
  std::vector<std::vector<std::uint8_t>> lines;
  std::size_t from = 0;
  while (codes.size() - from > limit) {
    std::size_t cut = from + limit;
    while (cut > from && codes[cut] != ' ')
      --cut;
    const bool at_space = cut > from;
    if (!at_space) cut = from + limit;
    lines.emplace_back(codes.begin() + static_cast<std::ptrdiff_t>(from),
                       codes.begin() + static_cast<std::ptrdiff_t>(cut));
    from = at_space ? cut + 1 : cut;
  }
  if (from < codes.size() || lines.empty()) {
    lines.emplace_back(codes.begin() + static_cast<std::ptrdiff_t>(from), codes.end());
  }
  return lines;
}

// Keeps a pixel that starts exactly at a font pixel's edge on that font pixel, whatever the
// rounding of the scale.
constexpr double kNudge = 1e-9;

// One line of glyphs from band row `top`; band pixel (x, y) shows the font pixel under it at the
// layout's scale.
void draw_line(const BandLine& line, const fonts::BitmapFont<16>& font, const BandLayout& layout,
               int top, int width, int height, std::uint32_t* out, std::ptrdiff_t pitch) {
  const double s = layout.text_scale;
  const int left = band_line_left(layout, width, line.codes.size());
  const int line_width = static_cast<int>(std::ceil(line.codes.size() * kCellWidth * s));
  const int line_height = static_cast<int>(std::ceil(kLineHeight * s));
  const std::uint32_t colour = line.state ? kStateColour : kCaptionColour;
  for (int y = top; y < top + line_height && y < height; ++y) {
    const int glyph_row = std::min(kLineHeight - 1, static_cast<int>((y - top) / s + kNudge));
    std::uint32_t* row = out + pitch * y;
    for (int x = std::max(0, left); x < left + line_width && x < width; ++x) {
      const auto column = static_cast<std::size_t>((x - left) / s + kNudge);
      if (column / kCellWidth >= line.codes.size()) break;
      const std::uint8_t bits =
          font.glyphs[line.codes[column / kCellWidth]][static_cast<std::size_t>(glyph_row)];
      if (bits & (0x80 >> (column % kCellWidth))) row[x] = colour;
    }
  }
}

// What a playing demonstration's caption says before its steps: the flow class and Q, then the
// running pass ("Low flow, Q = 20 · pass 3"). The caption's parts are parted by " · ".
std::string playing_state(std::string_view caption, std::string_view code) {
  constexpr std::string_view kParting = " · ";
  std::string pass_word;
  for (const CaptionLanguage& language : caption_languages()) {
    if (language.code == code) pass_word = std::string(language.words.pass) + " ";
  }
  if (pass_word.empty()) pass_word = std::string(caption_languages()[0].words.pass) + " ";
  const std::size_t first_end = caption.find(kParting);
  std::string state(caption.substr(0, first_end));
  std::string_view pass;
  for (std::size_t at = first_end; at != std::string_view::npos;) {
    const std::size_t start = at + kParting.size();
    at = caption.find(kParting, start);
    const std::string_view part =
        caption.substr(start, at == std::string_view::npos ? at : at - start);
    if (part.starts_with(pass_word)) pass = part;
  }
  if (!pass.empty()) state += std::string(kParting) + std::string(pass);
  return state;
}

}  // namespace

BandText band_text(const Indication& indication, std::string_view code) {
  const WindowWords& words = words_of(code);
  BandText text{indication.caption, ""};
  if (!indication.notice.empty()) {
    text.state = notice_text(words, indication);
  } else if (indication.paused) {
    text.state = indication.where.empty() ? std::string(words.pause_hint)
                                          : indication.where + ". " + words.paused_keys;
  }
  return text;
}

std::string window_title(const Indication& indication, std::string_view code) {
  const WindowWords& words = words_of(code);
  std::string title;
  if (indication.paused) {
    title += (indication.where.empty() ? std::string(words.paused) : indication.where) + " — ";
  } else if (indication.scheme) {
    title += playing_state(indication.caption, code) + " — ";
  }
  if (!indication.notice.empty()) title += notice_text(words, indication) + " — ";
  return title + words.program;
}

WindowHints window_hints(std::string_view code) {
  const WindowWords& words = words_of(code);
  return {words.leave_fullscreen, words.fill_screen};
}

std::string_view program_name(std::string_view code) {
  return words_of(code).program;
}

std::vector<std::uint8_t> band_codes(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  for (const char32_t c : cp866::decode_utf8_text(utf8).characters)
    codes.push_back(code_of(c));
  return codes;
}

BandLayout band_layout(int width, double text_scale, bool fullscreen) {
  const double scale = std::max(1.0, text_scale);
  int margin = static_cast<int>(std::ceil(kMargin * scale));
  if (fullscreen) margin = std::max(margin, static_cast<int>(std::ceil(width * 0.025)));
  const int columns = static_cast<int>((width - 2 * margin) / (kCellWidth * scale));
  return {scale, margin, std::max(1, columns)};
}

std::vector<BandLine> band_lines(const BandText& text, int columns) {
  std::vector<BandLine> lines;
  for (auto& codes : wrapped(band_codes(text.caption), columns))
    lines.push_back({std::move(codes), false});
  if (text.state.empty()) return lines;
  for (auto& codes : wrapped(band_codes(text.state), columns))
    lines.push_back({std::move(codes), true});
  return lines;
}

int band_line_left(const BandLayout& layout, int width, std::size_t codes) {
  const double line_width = static_cast<double>(codes) * kCellWidth * layout.text_scale;
  return std::max(0, static_cast<int>((width - line_width) / 2));
}

void draw_band(const BandText& text, const fonts::BitmapFont<16>& font, const BandLayout& layout,
               int width, int height, std::uint32_t* out, std::ptrdiff_t pitch) {
  for (int y = 0; y < height; ++y)
    std::fill_n(out + pitch * y, width, 0u);
  const std::vector<BandLine> lines = band_lines(text, layout.columns);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double top = (kMargin + kLineHeight * static_cast<double>(i)) * layout.text_scale;
    draw_line(lines[i], font, layout, static_cast<int>(std::ceil(top)), width, height, out, pitch);
  }
}

}  // namespace platform
