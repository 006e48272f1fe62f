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
#include "tests/band_reader.h"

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

// The codes are compared as a whole, so a wrong count fails as well as a wrong code. A Cyrillic
// letter takes two bytes in the text but one code here: the second case is ten bytes and gives
// five codes. A character the font lacks still takes a cell, as '?'.
TEST(CaptionBand, WritesEveryCharacterInTheConsoleFont) {
  const struct {
    const char* name;
    // The malformed case is two literals because b is a hexadecimal digit: in one literal the
    // escape would run on and take it in. Text from the bad byte on is dropped, so 'a' alone is
    // expected.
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

// Leaves notice_failed at its default and the place of the pause empty; a test that needs either
// sets it on the result. The strings come by value so that they can be moved in.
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
  // Both paused and with a notice, to show that the notice takes the state line from the pause.
  const Indication saved = shown(true, "canal-1.png", "x");
  Indication not_saved = shown(false, "gone/canal-1.png: No such file or directory", "x");
  not_saved.notice_failed = true;
  const struct {
    const char* name;
    Indication indication;
    const char* language;
    std::string caption;
    // Only the start of the state, so the rest of its words can change without touching the table;
    // empty means that no state may be shown at all.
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
    // With a start position of 0, rfind can match only at the beginning. An empty start matches
    // any text there, which is why the next check compares emptiness too.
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
    // One code is one cell, so the count of codes is the width in columns; the size of the UTF-8
    // text would count each Cyrillic letter twice.
    const std::vector<std::uint8_t> codes = platform::band_codes(text.state);
    EXPECT_LE(codes.size(), 80u) << text.state;
    // A character the font cannot draw becomes '?', so none may appear; the state must therefore
    // hold no question mark of its own.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), '?'), 0) << "not drawn: " << text.state;
    EXPECT_EQ(window_title(paused, language), std::string(where) + " — " + program);
  }
}

// The title names the program in its own language, as the desktop entry does.
TEST(CaptionBand, TheTitleGivesTheStateFirstThenTheProgram) {
  const std::string program = platform::kWindowTitle;
  const std::string english = kEnglishProgram;
  // Sets scheme, which lets the caption into the title: without it 'long caption' leaves just the
  // program's name. The title keeps the caption's first part and the last part that names a pass,
  // so a caption that runs through pass 1 and pass 2 gives 'High flow, Q = 28 · pass 2'. When no
  // pass is named, the first part stands alone.
  const auto playing = [](const char* caption) {
    Indication shown_playing = shown(false, "", caption);
    shown_playing.scheme = true;
    return shown_playing;
  };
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
      {playing("Мала витрата, Q = 20 · прохід 3 · вода наповнює верхній б'єф"), "uk",
       "Мала витрата, Q = 20 · прохід 3 — " + program},
      // The steps that ended the pass before come first; the running pass is the last named.
      {playing("High flow, Q = 28 · pass 1 · water fills the upper reach · pass 2 · the water "
               "level in the lower reach falls by 2 rows · the demonstration ends after this pass"),
       "en", "High flow, Q = 28 · pass 2 — " + english},
      {playing("Normal flow, Q = 26"), "en", "Normal flow, Q = 26 — " + english},
      {shown(false, "a.png", ""), "uk", "Збережено a.png — " + program},
      {not_saved, "en", "Not saved a.png: Permission denied — " + english},
  };
  for (const auto& c : cases)
    EXPECT_EQ(window_title(c.indication, c.language), c.title);
}

using canal_test::BandReader;

constexpr std::uint32_t kWhite = platform::kPaletteRgb[15];
constexpr std::uint32_t kYellow = platform::kPaletteRgb[14];

// Whole factors and the fractional ones of a filled screen: every letter reads back.
TEST(CaptionBand, DrawsEachLineCentredAtTheScaleOfTheText) {
  for (const double scale : {1.0, 1.48, 2.0, 2.7, 3.0}) {
    // Cut to whole pixels: 640 at 1.48 is 947.2 and becomes 947, so the band also meets a width
    // that is no exact multiple of its scale.
    const int width = static_cast<int>(640 * scale);
    const platform::BandLayout layout = platform::band_layout(width, scale, false);
    const BandReader band({"Q = 28", "Pause"}, layout, width, 2);
    EXPECT_EQ(band.line(0, 6, kWhite), band_codes("Q = 28")) << scale;
    EXPECT_EQ(band.line(1, 5, kYellow), band_codes("Pause")) << scale;
    EXPECT_EQ(band.at(0, 0), 0u) << "black where there is no text";
    EXPECT_EQ(band.at(width - 1, band.height() - 1), 0u);
  }
}

// In a window the margin is 4 pixels times the scale; in full screen it is the width over 40,
// rounded: 1024 / 40 = 25.6 gives 26. The columns are the whole 8-pixel letters that fit between
// both margins: (1024 - 52) / (8 * 1.48) = 82.09 gives 82, and (1920 - 96) / 16 gives 114.
TEST(CaptionBand, KeepsMarginsOfAFortiethOfTheWidthInFullScreen) {
  const struct {
    int width;
    double scale;
    bool fullscreen;
    int margin;
    int columns;
  } cases[] = {
      {640, 1, false, 4, 79},   {1280, 2, false, 8, 79},  {1024, 1.48, true, 26, 82},
      {1920, 2, true, 48, 114}, {3840, 4, true, 96, 114},
  };
  for (const auto& c : cases) {
    const platform::BandLayout layout = platform::band_layout(c.width, c.scale, c.fullscreen);
    EXPECT_EQ(layout.margin, c.margin) << c.width;
    EXPECT_EQ(layout.columns, c.columns) << c.width;
  }
}

// Lines of ten characters: nothing is ever cut off or replaced by dots.
TEST(CaptionBand, PartsALongTextIntoAsManyLinesAsItNeeds) {
  using Lines = std::vector<std::pair<std::string, bool>>;  // a line, and whether it is state
  // The space at which a line parts belongs to neither line. In the third case the first word
  // fills all ten columns and the space after it is dropped; the twelve-letter word then has no
  // space to part at, so ten letters stay and 'kl' goes on with 'mn'. The state starts a line of
  // its own and is parted by the same rule.
  const struct {
    const char* name;
    BandText text;
    Lines lines;
  } cases[] = {
      {"parted at the last space that fits",
       {"abc defg hij klm", ""},
       {{"abc defg", false}, {"hij klm", false}}},
      {"no space: parted at the line's end",
       {"abcdefghijklmn", ""},
       {{"abcdefghij", false}, {"klmn", false}}},
      {"three lines and more",
       {"abcdefghij abcdefghijkl mn", ""},
       {{"abcdefghij", false}, {"abcdefghij", false}, {"kl mn", false}}},
      {"the state under the whole caption",
       {"abc defg hij klm", "Pause and go"},
       {{"abc defg", false}, {"hij klm", false}, {"Pause and", true}, {"go", true}}},
      {"a short caption and state: a line each",
       {"Q = 28", "Pause"},
       {{"Q = 28", false}, {"Pause", true}}},
  };
  for (const auto& c : cases) {
    std::vector<platform::BandLine> expected;
    for (const auto& [text, state] : c.lines)
      expected.push_back({band_codes(text), state});
    EXPECT_EQ(platform::band_lines(c.text, 10), expected) << c.name;
  }
}

}  // namespace

#endif
