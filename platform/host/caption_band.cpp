#include "platform/host/caption_band.h"

#include <algorithm>
#include <array>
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

// `codes` cut to `columns`, ending in "..." where they were cut.
std::vector<std::uint8_t> fitted(std::vector<std::uint8_t> codes, int columns) {
  const auto limit = static_cast<std::size_t>(std::max(0, columns));
  if (codes.size() <= limit) return codes;
  codes.resize(limit >= 3 ? limit - 3 : 0);
  codes.insert(codes.end(), std::min<std::size_t>(3, limit), '.');
  return codes;
}

// `codes` parted at the last space that leaves the first part within `columns` (or at
// `columns` when there is none): the first part, and the rest after the space.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> wrapped(
    const std::vector<std::uint8_t>& codes, int columns) {
  const auto limit = static_cast<std::size_t>(std::max(1, columns));
  std::size_t cut = limit;
  while (cut > 0 && codes[cut] != ' ')
    --cut;
  const std::size_t rest = cut > 0 ? cut + 1 : limit;
  if (cut == 0) cut = limit;
  return {{codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(cut)},
          {codes.begin() + static_cast<std::ptrdiff_t>(rest), codes.end()}};
}

void draw_line(const std::vector<std::uint8_t>& codes, const fonts::BitmapFont<16>& font, int scale,
               int top, int width, int height, std::uint32_t colour, std::uint32_t* out,
               std::ptrdiff_t pitch) {
  const int line_width = static_cast<int>(codes.size()) * kCellWidth * scale;
  const int left = std::max(0, (width - line_width) / 2);
  for (int y = 0; y < kLineHeight * scale && top + y < height; ++y) {
    std::uint32_t* row = out + pitch * (top + y);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::uint8_t bits = font.glyphs[codes[i]][static_cast<std::size_t>(y / scale)];
      const int cell = left + static_cast<int>(i) * kCellWidth * scale;
      for (int x = 0; x < kCellWidth * scale && cell + x < width; ++x) {
        if (bits & (0x80 >> (x / scale))) row[cell + x] = colour;
      }
    }
  }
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
  }
  if (!indication.notice.empty()) title += notice_text(words, indication) + " — ";
  return title + words.program;
}

std::vector<std::uint8_t> band_codes(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  for (const char32_t c : cp866::decode_utf8_text(utf8).characters)
    codes.push_back(code_of(c));
  return codes;
}

void draw_band(const BandText& text, const fonts::BitmapFont<16>& font, int text_scale, int width,
               int height, std::uint32_t* out, std::ptrdiff_t pitch) {
  for (int y = 0; y < height; ++y)
    std::fill_n(out + pitch * y, width, 0u);
  const int scale = std::max(1, text_scale);
  const int columns = width / (kCellWidth * scale);
  const int top = kMargin * scale;
  const int second = top + kLineHeight * scale;
  const std::vector<std::uint8_t> caption = band_codes(text.caption);
  if (text.state.empty() && static_cast<int>(caption.size()) > columns && columns > 0) {
    // Nothing to say about the run: a caption too long for one line takes both.
    const auto [first, rest] = wrapped(caption, columns);
    draw_line(first, font, scale, top, width, height, kCaptionColour, out, pitch);
    draw_line(fitted(rest, columns), font, scale, second, width, height, kCaptionColour, out,
              pitch);
    return;
  }
  draw_line(fitted(caption, columns), font, scale, top, width, height, kCaptionColour, out, pitch);
  draw_line(fitted(band_codes(text.state), columns), font, scale, second, width, height,
            kStateColour, out, pitch);
}

}  // namespace platform
