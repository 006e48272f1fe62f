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

// The words of the band and the title in one language.
struct BandWords {
  std::string_view code;
  const char* paused;  // the title's state
  const char* pause_hint;
  // After where a paused run stands (Indication::where): how to go on, step and go back.
  const char* paused_keys;
  const char* saved;
  const char* not_saved;  // before a picture that could not be saved, and why
};

constexpr std::array<BandWords, 2> kWords = {{
    {"uk", "пауза", "Пауза. Далі: клік або Pause. Крок: Пробіл, стрілка вправо або коліщатко.",
     "Далі: клік/Pause. Кадр: ← →. Етап: PgUp PgDn", "Збережено ", "Не збережено "},
    {"en", "paused", "Paused. Go on: click or Pause. Step: Space, the right arrow or the wheel.",
     "Go on: click/Pause. Frame: ← →. Step: PgUp PgDn", "Saved ", "Not saved "},
}};

// What became of a picture: saved under its name, or not saved, with the reason.
std::string notice_text(const BandWords& words, const Indication& indication) {
  return (indication.notice_failed ? words.not_saved : words.saved) + indication.notice;
}

const BandWords& words_of(std::string_view code) {
  for (const BandWords& words : kWords) {
    if (words.code == code) return words;
  }
  return kWords[0];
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

struct LanguageHints {
  std::string_view code;
  WindowHints hints;
};

constexpr std::array<LanguageHints, 2> kHints = {{
    {"uk", {"Вийти з повного екрана: F11 або Alt+Enter", "На весь екран: F11"}},
    {"en", {"Leave full screen: F11 or Alt+Enter", "Fill the screen: F11"}},
}};

// The name of the program in English, as kWindowTitle gives it in Ukrainian.
constexpr const char* kWindowTitleEnglish =
    "canal — Canal: regulating the water level by the downstream reach";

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
  const BandWords& words = words_of(code);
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
  const BandWords& words = words_of(code);
  std::string title;
  if (indication.paused) {
    title += (indication.where.empty() ? std::string(words.paused) : indication.where) + " — ";
  } else if (indication.scheme) {
    title += playing_state(indication.caption, code) + " — ";
  }
  if (!indication.notice.empty()) title += notice_text(words, indication) + " — ";
  return title + std::string(program_name(code));
}

const WindowHints& window_hints(std::string_view code) {
  for (const LanguageHints& language : kHints) {
    if (language.code == code) return language.hints;
  }
  return kHints[0].hints;
}

std::string_view program_name(std::string_view code) {
  return code == "en" ? kWindowTitleEnglish : kWindowTitle;
}

std::vector<std::uint8_t> band_codes(std::string_view utf8) {
  const std::u8string_view text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  std::vector<std::uint8_t> codes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = cp866::decode_utf8(text, pos);
    if (!c) break;  // the rest of a malformed text is unreadable
    codes.push_back(code_of(*c));
  }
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
