// The font tables and text drawing: the 8 x 8 bitmap font, the stroked Gothic font and the
// 8 x 16 console glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/graphics/console_glyph.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/graphics.h"
#include "tests/harness.h"

namespace {

using platform::fonts::kConsole8x16;
using platform::fonts::kGothic;
using platform::fonts::kText8x8;

constexpr int kWidth = platform::kScreenWidth;
constexpr int kHeight = platform::kScreenHeight;

// The highest bit is the leftmost column. The top row of 'A' is drawn as ..###..., so its bits are
// 0x20, 0x10 and 0x08, for columns 2, 3 and 4. Both row and column must be 0 to 7.
bool text_bit(std::uint8_t code, int row, int column) {
  return kText8x8.glyphs[code][static_cast<std::size_t>(row)] & (0x80 >> column);
}

// Templated on the height so that the same check serves the 8-row and the 16-row font.
template <int Height>
bool is_blank(const platform::fonts::BitmapFont<Height>& font, std::uint8_t code) {
  const auto& rows = font.glyphs[code];
  return std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; });
}

// The smallest rectangle holding every pixel that is not `background`; empty when there is none.
struct Box {
  // The edges start crossed and beyond the screen, so the first pixel found sets all four. They
  // are inclusive, and width() and height() mean something only when empty() is false.
  int left = kWidth;
  int top = kHeight;
  int right = -1;
  int bottom = -1;
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Any colour other than `background` counts as ink, so on a screen filled with another colour that
// colour must be passed, or the box covers everything.
Box ink_box(const canal_test::TestMachine& m, std::uint8_t background = 0) {
  Box box;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (m.pixel(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { m.start_graphics(); }

  // Fills the framebuffer directly and leaves the drawing colour and text style as they are.
  void fill_screen(std::uint8_t colour) { m.machine.screen.clear(colour); }

  // Every pixel of the glyph cell at (x, y), magnified `size` times, is `ink` where the glyph's
  // bit is set and `paper` where it is clear; cells partly off the screen are checked where
  // visible.
  void expect_glyph_at(std::uint8_t code, int x, int y, int size, std::uint8_t ink,
                       std::uint8_t paper) const {
    for (int v = 0; v < 8 * size; ++v) {
      for (int u = 0; u < 8 * size; ++u) {
        // Skipping these pixels lets one helper check whole and clipped glyphs alike. A cell
        // entirely off the screen would pass without any check.
        if (!platform::Framebuffer::contains(x + u, y + v)) continue;
        // Dividing by `size` maps a screen pixel back to its font bit: at size 2, u = 4 and u = 5
        // both belong to column 2.
        const std::uint8_t expected = text_bit(code, v / size, u / size) ? ink : paper;
        // ASSERT stops at the first wrong pixel instead of reporting a whole cell of them. It
        // leaves only this helper, so the calling test goes on.
        ASSERT_EQ(m.pixel(x + u, y + v), expected) << "glyph pixel " << u << "," << v;
      }
    }
  }

  canal_test::TestMachine m;
};

// ---- The generated tables ----------------------------------------------------------------------

TEST(FontTables, BlankAndLetterGlyphs) {
  EXPECT_TRUE(is_blank(kText8x8, 0x00));
  EXPECT_TRUE(is_blank(kText8x8, ' '));
  EXPECT_TRUE(is_blank(kConsole8x16, 0x00));
  EXPECT_TRUE(is_blank(kConsole8x16, ' '));
  const std::uint8_t letters[] = {'A', 'g', '0', 0x80, 0x9F, 0xAF, 0xEF, 0xF0};
  for (std::uint8_t code : letters) {
    // int{code} prints the number; a uint8_t would be streamed as a character.
    EXPECT_FALSE(is_blank(kText8x8, code)) << int{code};
    EXPECT_FALSE(is_blank(kConsole8x16, code)) << int{code};
  }
}

// Bytes are looked up through the Unicode character they show, not by glyph position: the
// Cyrillic letters that look like Latin ones get the Latin shapes in the console font.
TEST(FontTables, CyrillicLookAlikesShareTheLatinConsoleGlyphs) {
  const std::pair<std::uint8_t, char> look_alikes[] = {
      {0x80, 'A'}, {0x82, 'B'}, {0x85, 'E'}, {0x8D, 'H'}, {0x8E, 'O'}, {0x90, 'P'},
      {0x91, 'C'}, {0x92, 'T'}, {0xA0, 'a'}, {0xAE, 'o'}, {0xE0, 'p'}, {0xE1, 'c'}};
  for (const auto& [cyrillic, latin] : look_alikes) {
    // The cast keeps the index unsigned, as plain char may be signed. Whole glyphs are compared,
    // all 16 rows.
    EXPECT_EQ(kConsole8x16.glyphs[cyrillic], kConsole8x16.glyphs[static_cast<std::uint8_t>(latin)])
        << "byte " << int{cyrillic};
  }
  // The 8 x 8 font draws its own Cyrillic А, with the Latin A's crossbar and legs below the apex.
  for (int row = 3; row < 8; ++row) {
    EXPECT_EQ(kText8x8.glyphs[0x80][static_cast<std::size_t>(row)],
              kText8x8.glyphs['A'][static_cast<std::size_t>(row)]);
  }
}

TEST(FontTables, BlockAndLineGlyphs) {
  const std::array<std::uint8_t, 8> full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::array<std::uint8_t, 8> lower_half = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::array<std::uint8_t, 8> upper_half = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(kText8x8.glyphs[0xDB], full);        // █
  EXPECT_EQ(kText8x8.glyphs[0xDC], lower_half);  // ▄
  EXPECT_EQ(kText8x8.glyphs[0xDF], upper_half);  // ▀
  for (std::uint8_t row : kConsole8x16.glyphs[0xDB])
    EXPECT_EQ(row, 0xFF);
  // 0x18 is 00011000, so columns 3 and 4 are set. They are set in every row, which makes bars in
  // stacked cells join without a gap.
  for (std::uint8_t row : kConsole8x16.glyphs[0xB3])
    EXPECT_EQ(row, 0x18);  // │
}

TEST(FontTables, GothicCoversPrintableAscii) {
  EXPECT_EQ(kGothic.first_code, 32);
  EXPECT_EQ(kGothic.last_code, 127);
  // y grows downwards in this font, so the top has the smallest value and the bottom the largest.
  EXPECT_LT(kGothic.top, kGothic.baseline);
  EXPECT_LT(kGothic.baseline, kGothic.bottom);
  const auto& space = kGothic.glyphs[0];
  // A space has no strokes but still has a width, which moves the following text along.
  EXPECT_EQ(space.move_count, 0);
  EXPECT_GT(space.right - space.left, 0);
  for (char c = '!'; c <= '~'; ++c) {
    // The table starts at code 32, so the index is the code minus 32. The loop ends at '~' (126)
    // and leaves out 127, the last code.
    const auto& glyph = kGothic.glyphs[c - 32];
    ASSERT_GT(glyph.move_count, 1) << c;
    // Starting with a drawn move would pull a line from wherever the pen stood to the new letter.
    EXPECT_FALSE(kGothic.moves[glyph.first_move].draw) << "a glyph starts with the pen up: " << c;
  }
  // 'H' stands on the baseline and reaches the top of the capitals within a few units.
  const auto& h = kGothic.glyphs['H' - 32];
  // Because y grows downwards, the lowest point of the letter is the largest y, hence std::max
  // starting from a very small value.
  int lowest = -128;
  for (int i = 0; i < h.move_count; ++i)
    lowest = std::max<int>(lowest, kGothic.moves[h.first_move + i].y);
  EXPECT_EQ(lowest, kGothic.baseline);
}

// ---- Font 0 ------------------------------------------------------------------------------------

struct BitmapCase {
  // 0 is accepted and gives the same magnification as 1.
  int size;        // as passed to settextstyle
  int drawn_size;  // the magnification that results
};

class BitmapTextTest : public TextTest, public ::testing::WithParamInterface<BitmapCase> {};

// Only the glyph's cell changes: set bits in the current colour, nothing else touched.
TEST_P(BitmapTextTest, GlyphCellAtTheAnchor) {
  const auto [size, drawn] = GetParam();
  platform::settextstyle(0, 0, size);
  platform::setcolor(14);
  platform::outtextxy(100, 50, "A");
  expect_glyph_at('A', 100, 50, drawn, 14, 0);
  // expect_glyph_at() looks only inside the cell, so the box is needed to show that nothing was
  // drawn outside it.
  const Box box = ink_box(m);
  EXPECT_GE(box.left, 100);
  EXPECT_GE(box.top, 50);
  EXPECT_LT(box.right, 100 + 8 * drawn);
  EXPECT_LT(box.bottom, 50 + 8 * drawn);
  // Each character takes 8 * drawn pixels, including its blank columns: "AB" at size 3 is 48 wide
  // and 24 high.
  EXPECT_EQ(platform::textwidth("AB"), 16 * drawn);
  EXPECT_EQ(platform::textheight("AB"), 8 * drawn);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapTextTest,
                         ::testing::Values(BitmapCase{0, 1}, BitmapCase{1, 1}, BitmapCase{2, 2},
                                           BitmapCase{3, 3}));

TEST_F(TextTest, BitmapGlyphsAdvanceByTheirCell) {
  platform::settextstyle(0, 0, 2);
  // A hex escape takes in every hex digit that follows. It ends after 80 here only because 'g' is
  // not one; a letter from a to f would need the literal to be split.
  platform::outtextxy(10, 20, "\x80g");  // А, then g
  expect_glyph_at(0x80, 10, 20, 2, 15, 0);
  // The second cell starts at 10 + 8 * 2 = 26.
  expect_glyph_at('g', 26, 20, 2, 15, 0);
}

// Clear bits are transparent: what was under the text shows through.
TEST_F(TextTest, BitmapTextLeavesUnsetBitsUntouched) {
  fill_screen(3);
  platform::setcolor(4);
  platform::outtextxy(200, 100, "M");
  expect_glyph_at('M', 200, 100, 1, 4, 3);
  // Only the background and the text colour exist afterwards, so the text introduced no third
  // colour anywhere on the screen.
  EXPECT_EQ(m.count(3) + m.count(4), kWidth * kHeight);
}

TEST_F(TextTest, BitmapTextIsClippedAtTheScreenEdges) {
  // The first block shows columns 636 to 639 of rows 476 to 479, which is 4 * 4 pixels. The second
  // starts at x 644 and shows nothing.
  platform::outtextxy(636, 476, "\xDB\xDB");  // two full blocks, mostly off the screen
  // Covers x -5 to 2 and y -3 to 4, so 3 columns and 5 rows are visible.
  platform::outtextxy(-5, -3, "\xDB");
  EXPECT_EQ(m.count(15), 4 * 4 + 3 * 5);
  expect_glyph_at(0xDB, 636, 476, 1, 15, 0);
  expect_glyph_at(0xDB, -5, -3, 1, 15, 0);
  // Text wholly off the screen must neither draw nor wrap round to the other side, so the count
  // stays at 31.
  platform::outtextxy(5000, -5000, "far away");
  EXPECT_EQ(m.count(15), 4 * 4 + 3 * 5);
}

// Vertical text is the horizontal line turned counter-clockwise, reading upwards inside a box
// whose top-left is the anchor: the glyph's top row becomes the box's left column, and the first
// letter stands at the bottom.
TEST_F(TextTest, VerticalBitmapTextReadsUpwards) {
  platform::settextstyle(0, 0, 1);
  platform::outtextxy(300, 200, "AB");
  // The reference for the turned picture below. The top row of 'A', ..###..., reappears there as
  // the left column of the lower eight rows, read from the bottom up.
  canal_test::expect_picture(m, 300, 200,
                             {
                                 "..###...######..",
                                 ".##.##...##..##.",
                                 "##...##..##..##.",
                                 "#######..#####..",
                                 "##...##..##..##.",
                                 "##...##..##..##.",
                                 "##...##.######..",
                                 "................",
                             });
  // Both pictures use the same anchor, so the horizontal text has to go first.
  m.machine.screen.clear();
  platform::settextstyle(0, 1, 1);
  platform::outtextxy(300, 200, "AB");
  canal_test::expect_picture(m, 300, 200,
                             {
                                 "........",
                                 ".##.##..",
                                 "#######.",
                                 "#..#..#.",
                                 "#..#..#.",
                                 "#######.",
                                 "#######.",
                                 "#.....#.",
                                 "........",
                                 "..#####.",
                                 ".######.",
                                 "##.#....",
                                 "#..#....",
                                 "##.#....",
                                 ".######.",
                                 "..#####.",
                             });
}

TEST_F(TextTest, EmptyAndNullTextDrawNothing) {
  platform::outtextxy(10, 10, "");
  // A null pointer is accepted and treated like an empty string.
  platform::outtextxy(10, 10, nullptr);
  EXPECT_TRUE(ink_box(m).empty());
  EXPECT_EQ(platform::textwidth(""), 0);
}

// ---- Unknown fonts -----------------------------------------------------------------------------

class UnknownFontTest : public TextTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnknownFontTest, RecordsFontNotFoundAndFallsBackToFontZeroSizeOne) {
  // Sets another font and a large size first. The fallback must replace both, not merely keep what
  // was chosen before.
  platform::settextstyle(4, 0, 8);
  platform::settextstyle(GetParam(), 0, 5);
  // Reading the result also resets it: the first call returns the error and the second grOk.
  EXPECT_EQ(platform::graphresult(), platform::grFontNotFound);
  EXPECT_EQ(platform::graphresult(), platform::grOk);
  // 8 pixels means font 0 at size 1, so the requested size 5 is dropped along with the unknown
  // font.
  EXPECT_EQ(platform::textheight("A"), 8);
  platform::outtextxy(40, 40, "A");
  expect_glyph_at('A', 40, 40, 1, 15, 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, UnknownFontTest, ::testing::Values(-1, 1, 2, 3, 5, 11));

TEST_F(TextTest, KnownFontsRecordNoError) {
  platform::settextstyle(4, 0, 8);
  platform::settextstyle(0, 0, 0);
  EXPECT_EQ(platform::graphresult(), platform::grOk);
}

// ---- Font 4 ------------------------------------------------------------------------------------

constexpr const char* kTitle = "Kursova robota";

TEST_F(TextTest, TitleLineAtSizeEight) {
  platform::settextstyle(4, 0, 8);
  platform::outtextxy(50, 30, kTitle);
  const Box box = ink_box(m);
  EXPECT_GE(box.left, 50);
  EXPECT_LT(box.right, kWidth);
  EXPECT_EQ(box.top, 30) << "the capitals' top is the anchor";
  EXPECT_EQ(m.count(15) + m.count(0), kWidth * kHeight) << "strokes are in the current colour";
  // The measured width may reach beyond the last stroke, so it is checked separately from the ink.
  EXPECT_LE(50 + platform::textwidth(kTitle), kWidth);
}

TEST_F(TextTest, GothicCapitalStandsFortyToFiftyFivePixelsAtSizeEight) {
  platform::settextstyle(4, 0, 8);
  platform::outtextxy(50, 30, "K");
  const Box box = ink_box(m);
  EXPECT_EQ(box.top, 30);
  EXPECT_GE(box.height(), 40);
  EXPECT_LE(box.height(), 55);
}

// Clears the screen first, so one test can call it several times, and leaves font 4 selected at
// `size`. Callers compare positions relative to the anchor (20, 100).
Box stroked_box(canal_test::TestMachine& m, int size) {
  m.machine.screen.clear();
  platform::settextstyle(4, 0, size);
  platform::outtextxy(20, 100, kTitle);
  return ink_box(m);
}

TEST_F(TextTest, SizeEightIsFiveHalvesOfSizeFour) {
  const Box four = stroked_box(m, 4);
  const Box eight = stroked_box(m, 8);
  // Stroke ends are rounded to whole pixels at each size, so the ratio holds only to within a few
  // pixels.
  EXPECT_NEAR(eight.width(), 2.5 * four.width(), 3.0);
  EXPECT_NEAR(eight.height(), 2.5 * four.height(), 3.0);
  // Subtracting the anchor's x leaves the gap before the first stroke, which has to scale as well.
  EXPECT_NEAR(eight.left - 20, 2.5 * (four.left - 20), 2.0);
  platform::settextstyle(4, 0, 4);
  const int width_four = platform::textwidth(kTitle);
  platform::settextstyle(4, 0, 8);
  EXPECT_NEAR(platform::textwidth(kTitle), 2.5 * width_four, 1.0);
}

TEST_F(TextTest, GothicGrowsWithSize) {
  // Starting from 0 also requires size 1 to have a positive width and height. Nothing is drawn
  // here; only the measurements are compared.
  int previous_width = 0;
  int previous_height = 0;
  for (int size = 1; size <= 10; ++size) {
    platform::settextstyle(4, 0, size);
    const int width = platform::textwidth(kTitle);
    const int height = platform::textheight(kTitle);
    EXPECT_GT(width, previous_width) << "size " << size;
    EXPECT_GT(height, previous_height) << "size " << size;
    previous_width = width;
    previous_height = height;
  }
}

TEST_F(TextTest, GothicSizeZeroIsSizeFour) {
  const Box four = stroked_box(m, 4);
  const Box zero = stroked_box(m, 0);
  EXPECT_EQ(zero.left, four.left);
  EXPECT_EQ(zero.right, four.right);
  EXPECT_EQ(zero.top, four.top);
  EXPECT_EQ(zero.bottom, four.bottom);
}

TEST_F(TextTest, GothicDrawsInTheCurrentColourOverWhatIsThere) {
  fill_screen(1);
  platform::setcolor(12);
  platform::settextstyle(4, 0, 8);
  platform::outtextxy(50, 30, kTitle);
  // Without this lower limit the next check would also pass on a screen where nothing had been
  // drawn.
  EXPECT_GT(m.count(12), 500);
  EXPECT_EQ(m.count(12) + m.count(1), kWidth * kHeight);
}

// Codes outside 32..127 take the room of a space and draw nothing.
TEST_F(TextTest, GothicCodesOutsideTheFontAdvanceAsASpace) {
  platform::settextstyle(4, 0, 8);
  // Both strings hold two characters, so each code outside the font has to count for one space.
  EXPECT_EQ(platform::textwidth("\x80\xFF"), platform::textwidth("  "));
  platform::outtextxy(50, 30, "\x80\xFF");
  EXPECT_TRUE(ink_box(m).empty());
  // The 'K' makes the advance visible: it must land in the same columns as after a real space. It
  // is not a hex digit, so the escape ends after 80.
  platform::outtextxy(50, 30, "\x80K");
  const Box shifted = ink_box(m);
  // The two pictures are measured one after the other, so the first must not remain in the second
  // box.
  m.machine.screen.clear();
  platform::outtextxy(50, 30, " K");
  const Box spaced = ink_box(m);
  EXPECT_EQ(shifted.left, spaced.left);
  EXPECT_EQ(shifted.right, spaced.right);
}

TEST_F(TextTest, GothicIsClippedAtTheScreenEdge) {
  platform::settextstyle(4, 0, 10);
  platform::outtextxy(500, 440, kTitle);
  // Starts left of and above the screen, so clipping is exercised at those edges as well as at the
  // right and bottom.
  platform::outtextxy(-300, -20, kTitle);
  const Box box = ink_box(m);
  EXPECT_FALSE(box.empty());
  EXPECT_EQ(box.right, kWidth - 1) << "the part on the screen is drawn";
}

// ---- Console glyphs ----------------------------------------------------------------------------

TEST_F(TextTest, ConsoleGlyphPaintsTheWholeCell) {
  fill_screen(9);
  // The position is a cell, not a pixel: column 3 and row 2 start at x 3 * 8 = 24 and y 2 * 16 =
  // 32. The last two arguments are the colours of the set and the clear bits. Unlike outtextxy(),
  // clear bits are painted too.
  platform::draw_console_glyph(m.machine.screen, 3, 2, 'A', 14, 1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = kConsole8x16.glyphs['A'][static_cast<std::size_t>(y)] & (0x80 >> x);
      ASSERT_EQ(m.pixel(24 + x, 32 + y), set ? 14 : 1) << x << "," << y;
    }
  }
  EXPECT_EQ(m.count(14) + m.count(1), 8 * 16);
  // Every pixel outside the 128 of the cell keeps the fill colour.
  EXPECT_EQ(m.count(9), kWidth * kHeight - 8 * 16);
}

TEST_F(TextTest, ConsoleGlyphsInTheLastCellAndOffTheScreen) {
  fill_screen(9);
  // The last cell starts at x 79 * 8 = 632 and y 29 * 16 = 464 and ends at the corner (639, 479).
  // A space has no set bits, so all 128 pixels take the background 0.
  platform::draw_console_glyph(m.machine.screen, 79, 29, ' ', 15, 0);
  EXPECT_EQ(m.count(0), 8 * 16);
  EXPECT_EQ(m.pixel(632, 464), 0);
  EXPECT_EQ(m.pixel(639, 479), 0);
  // Cells just past either end are ignored. A full block is used because any part of it that
  // reached the screen would show up as colour 15.
  platform::draw_console_glyph(m.machine.screen, 80, 30, 0xDB, 15, 0);
  platform::draw_console_glyph(m.machine.screen, -1, -1, 0xDB, 15, 0);
  EXPECT_EQ(m.count(15), 0);
  EXPECT_EQ(m.count(0), 8 * 16);
}

}  // namespace
