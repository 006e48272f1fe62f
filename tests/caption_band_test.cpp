// The window's caption band: its words, its title, and the text as its pixels show it.
#ifdef CANAL_HAVE_WINDOW

#include "platform/host/caption_band.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/palette.h"
#include "platform/core/picture_fit.h"
#include "platform/host/window_display.h"

namespace {

using platform::band_codes;
using platform::band_text;
using platform::BandText;
using platform::Indication;
using platform::window_title;
using platform::fonts::kConsole8x16;
using Codes = std::vector<std::uint8_t>;

// The program's name in an English title.
constexpr const char* kEnglishProgram = "canal — Canal: downstream water-level regulation";

TEST(CaptionBand, WritesEveryCharacterInTheConsoleFont) {
  const struct {
    const char* name;
    std::string utf8;
    Codes codes;
  } cases[] = {
      {"Latin and digits", "Q = 28", {'Q', ' ', '=', ' ', '2', '8'}},
      {"Cyrillic", "Пауза", {0x8F, 0xA0, 0xE3, 0xA7, 0xA0}},
      {"the middle dot of the captions", "·", {0xFA}},
      {"Ukrainian i, which the code page lacks, as the Latin one",
       "рівня",
       {0xE0, 'i', 0xA2, 0xAD, 0xEF}},
      {"capital I", "І", {'I'}},
      {"dashes", "—–", {'-', '-'}},
      {"typographic apostrophe", "б’єф", {0xA1, '\'', 0xF3, 0xE4}},
      {"a character with no look-alike", "€", {'?'}},
      {"a control character", "\t", {'?'}},
      {"malformed text stops",
       "a\xFF"
       "b",
       {'a'}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(band_codes(c.utf8), c.codes) << c.name;
}

Indication shown(bool paused, std::string notice, std::string caption) {
  return {.paused = paused,
          .notice = std::move(notice),
          .caption = std::move(caption),
          .scheme = false,
          .where = {}};
}

TEST(CaptionBand, SaysWhatThePictureShowsAndTheStateOfTheRun) {
  const Indication playing = shown(false, "", "Мала витрата, Q = 20");
  const Indication paused = shown(true, "", "Мала витрата, Q = 20");
  const Indication saved = shown(true, "canal-1.png", "x");
  Indication not_saved = shown(false, "gone/canal-1.png: No such file or directory", "x");
  not_saved.notice_failed = true;
  const struct {
    const char* name;
    Indication indication;
    const char* language;
    std::string caption;
    std::string state_starts;
  } cases[] = {
      {"playing", playing, "uk", "Мала витрата, Q = 20", ""},
      {"paused: how to go on", paused, "uk", "Мала витрата, Q = 20", "Пауза. Далі: клік або Pause"},
      {"paused, in English", paused, "en", "Мала витрата, Q = 20", "Paused. Go on: click or Pause"},
      {"a saved picture over the pause", saved, "uk", "x", "Збережено canal-1.png"},
      {"saved, in English", saved, "en", "x", "Saved canal-1.png"},
      {"a picture not saved, and why", not_saved, "uk", "x",
       "Не збережено gone/canal-1.png: No such file or directory"},
      {"not saved, in English", not_saved, "en", "x", "Not saved gone/canal-1.png: No such"},
      {"an unknown language is Ukrainian", paused, "xx", "Мала витрата, Q = 20", "Пауза."},
  };
  for (const auto& c : cases) {
    const BandText text = band_text(c.indication, c.language);
    EXPECT_EQ(text.caption, c.caption) << c.name;
    EXPECT_EQ(text.state.rfind(c.state_starts, 0), 0u) << c.name << ": " << text.state;
    EXPECT_EQ(text.state.empty(), c.state_starts.empty()) << c.name;
  }
  for (const char* word : {"Пробіл", "коліщатко"})
    EXPECT_NE(band_text(paused, "uk").state.find(word), std::string::npos) << word;
}

// Where a paused run stands comes first in the band, then the keys that go on and back, on one
// line of a window at scale 1; the title gives it in place of the bare pause.
TEST(CaptionBand, APausedRunSaysWhereItStands) {
  Indication paused = shown(true, "", "c");
  const struct {
    const char* language;
    const char* where;
    std::string program;
  } cases[] = {
      {"uk", "Пауза на 999,9 с проходу 99", platform::kWindowTitle},
      {"en", "Paused at 999.9 s of pass 99", kEnglishProgram},
  };
  for (const auto& [language, where, program] : cases) {
    paused.where = where;
    const BandText text = band_text(paused, language);
    EXPECT_EQ(text.state.rfind(std::string(where) + ". ", 0), 0u) << text.state;
    EXPECT_NE(text.state.find("PgUp"), std::string::npos) << text.state;
    const std::vector<std::uint8_t> codes = platform::band_codes(text.state);
    EXPECT_LE(codes.size(), 80u) << text.state;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), '?'), 0) << "not drawn: " << text.state;
    EXPECT_EQ(window_title(paused, language), std::string(where) + " — " + program);
  }
}

// The title names the program in its own language, as the desktop entry does.
TEST(CaptionBand, TheTitleGivesTheStateFirstThenTheProgram) {
  const std::string program = platform::kWindowTitle;
  const std::string english = kEnglishProgram;
  Indication not_saved = shown(false, "a.png: Permission denied", "");
  not_saved.notice_failed = true;
  const struct {
    Indication indication;
    const char* language;
    std::string title;
  } cases[] = {
      {shown(false, "", "long caption"), "uk", program},
      {shown(true, "", "c"), "uk", "пауза — " + program},
      {shown(false, "", "long caption"), "en", english},
      {shown(true, "", ""), "en", "paused — " + english},
      {shown(false, "a.png", ""), "uk", "Збережено a.png — " + program},
      {not_saved, "en", "Not saved a.png: Permission denied — " + english},
  };
  for (const auto& c : cases)
    EXPECT_EQ(window_title(c.indication, c.language), c.title);
}

// The band drawn into pixels, read back cell by cell against the font.
class BandPixels {
 public:
  BandPixels(const BandText& text, int scale, int width)
      : scale_(scale),
        width_(width),
        height_(platform::caption_band_height(scale)),
        pixels_(static_cast<std::size_t>(width_ * height_), 0x123456u) {
    platform::draw_band(text, kConsole8x16, scale, width_, height_, pixels_.data(), width_);
  }

  std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

  // The codes of line `line` (0, 1) whose cells start at column `left`, in colour `colour`; a cell
  // that matches no glyph reads as 0xFF.
  Codes line(int line, int left, int cells, std::uint32_t colour) const {
    Codes codes;
    for (int cell = 0; cell < cells; ++cell) {
      std::array<std::uint8_t, 16> rows{};
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          const int px = left + (cell * 8 + x) * scale_;
          const int py = (4 + line * 16 + y) * scale_;
          if (at(px, py) == colour) rows[static_cast<std::size_t>(y)] |= 0x80 >> x;
        }
      }
      std::uint8_t found = 0xFF;
      for (int code = 0x20; code < 256; ++code) {
        if (kConsole8x16.glyphs[static_cast<std::size_t>(code)] == rows) {
          found = static_cast<std::uint8_t>(code);
          break;
        }
      }
      codes.push_back(found);
    }
    return codes;
  }

 private:
  int scale_, width_, height_;
  std::vector<std::uint32_t> pixels_;
};

constexpr std::uint32_t kWhite = platform::kPaletteRgb[15];
constexpr std::uint32_t kYellow = platform::kPaletteRgb[14];

TEST(CaptionBand, DrawsBothLinesCentredAtTheScaleOfTheText) {
  for (const int scale : {1, 2, 3}) {
    const int width = 640 * scale;
    const BandPixels band({"Q = 28", "Pause"}, scale, width);
    const int caption_left = (width - 6 * 8 * scale) / 2;
    const int state_left = (width - 5 * 8 * scale) / 2;
    EXPECT_EQ(band.line(0, caption_left, 6, kWhite), band_codes("Q = 28")) << scale;
    EXPECT_EQ(band.line(1, state_left, 5, kYellow), band_codes("Pause")) << scale;
    EXPECT_EQ(band.at(0, 0), 0u) << "black where there is no text";
    EXPECT_EQ(band.at(width - 1, platform::caption_band_height(scale) - 1), 0u);
  }
}

// Read back from a band ten cells wide.
TEST(CaptionBand, ALongCaptionTakesTheSecondLineWhenThereIsNoStateElseEndsInDots) {
  const struct {
    const char* name;
    BandText text;
    std::string first;
    std::string second;  // in white without a state, else in yellow
  } cases[] = {
      {"parted at the last space that fits", {"abc defg hij klm", ""}, "abc defg", "hij klm"},
      {"no space: parted at the band's end", {"abcdefghijklmn", ""}, "abcdefghij", "klmn"},
      {"the rest too long as well", {"abcdefghij abcdefghijkl", ""}, "abcdefghij", "abcdefg..."},
      {"with a state the caption keeps its line",
       {"abc defg hij klm", "Pause"},
       "abc def...",
       "Pause"},
  };
  for (const auto& c : cases) {
    const BandPixels band(c.text, 1, 10 * 8);
    const auto cells = [](const std::string& s) { return static_cast<int>(s.size()); };
    EXPECT_EQ(band.line(0, (10 - cells(c.first)) * 4, cells(c.first), kWhite), band_codes(c.first))
        << c.name;
    EXPECT_EQ(band.line(1, (10 - cells(c.second)) * 4, cells(c.second),
                        c.text.state.empty() ? kWhite : kYellow),
              band_codes(c.second))
        << c.name;
  }
}

}  // namespace

#endif
