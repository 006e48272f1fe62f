// The icons' cutting and scaling (tools/icon_image.h), on small pictures written as rows of
// letters: '.' black, 'g' green, 'r' light red, 'b' blue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/icon_image.h"

namespace {

using icon::Picture;
using icon::Square;
using Rows = std::vector<std::string>;

std::uint32_t colour_of(char letter) {
  switch (letter) {
    case 'g':
      return 0x00AA00;
    case 'r':
      return 0xFF5555;
    case 'b':
      return 0x0000AA;
    default:
      return 0x000000;
  }
}

char letter_of(std::uint32_t colour) {
  for (const char letter : {'g', 'r', 'b'})
    if (colour_of(letter) == colour) return letter;
  return colour == 0 ? '.' : '?';
}

Picture picture_of(const Rows& rows) {
  Picture picture{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string& row : rows)
    for (const char letter : row)
      picture.pixels.push_back(colour_of(letter));
  return picture;
}

Rows rows_of(const Picture& picture) {
  Rows rows(picture.height, std::string(picture.width, ' '));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      rows[y][x] = letter_of(picture.at(x, y));
  return rows;
}

TEST(IconImageTest, EnlargingByTwoMakesEachPixelOfTheSquareATwoByTwoBlock) {
  const Picture source = picture_of({"....",  //
                                     ".rg.",  //
                                     ".bg.",  //
                                     "...."});
  EXPECT_EQ(rows_of(icon::scale_square(source, {1, 1, 2}, 4)), (Rows{"rrgg",  //
                                                                     "rrgg",  //
                                                                     "bbgg",  //
                                                                     "bbgg"}));
}

TEST(IconImageTest, EnlargingByAFractionTakesThePixelUnderEachCentre) {
  // Icon pixel x of 4 has its centre over source pixel (2x + 1) * 3 / 8: 0, 1, 1, 2.
  const Picture source = picture_of({"rgb",  //
                                     "...",  //
                                     "bbb"});
  EXPECT_EQ(rows_of(icon::scale_square(source, {0, 0, 3}, 4)), (Rows{"rggb",  //
                                                                     "....",  //
                                                                     "....",  //
                                                                     "bbbb"}));
}

TEST(IconImageTest, ReducingKeepsALineOnePixelWide) {
  // Sampling the centres of the 3 x 3 blocks (columns 1 and 4) would miss the line in column 3.
  const Picture source = picture_of({"...g..",  //
                                     "...g..",  //
                                     "...g..",  //
                                     "...g..",  //
                                     "...g..",  //
                                     "...g.."});
  EXPECT_EQ(rows_of(icon::scale_square(source, {0, 0, 6}, 2)), (Rows{".g",  //
                                                                     ".g"}));
}

TEST(IconImageTest, ReducingGivesEachBlockItsColourThatIsRarestInTheSquare) {
  // In the square red is rarest (2 pixels), then green (6), then black (8).
  const Picture source = picture_of({"rgg.",  //
                                     "gg..",  //
                                     "..gr",  //
                                     "...g"});
  EXPECT_EQ(rows_of(icon::scale_square(source, {0, 0, 4}, 2)), (Rows{"rg",  //
                                                                     ".r"}));
  // Counted in the square alone: in "gr" ".g" red and black are rarest (1 pixel each) and red
  // is seen first; in "g." ".." green is.
  EXPECT_EQ(rows_of(icon::scale_square(source, {2, 2, 2}, 1)), (Rows{"r"}));
  EXPECT_EQ(rows_of(icon::scale_square(source, {2, 0, 2}, 1)), (Rows{"g"}));
}

TEST(IconImageTest, ASquareMustLieInsideThePicture) {
  const Picture source = picture_of({"....", "....", "....", "...."});
  struct Case {
    Square square;
    bool inside;
  };
  for (const Case& c : {Case{{0, 0, 4}, true}, Case{{1, 1, 3}, true}, Case{{3, 3, 1}, true},
                        Case{{1, 1, 4}, false}, Case{{-1, 0, 2}, false}, Case{{0, -1, 2}, false},
                        Case{{0, 0, 0}, false}, Case{{4, 0, 1}, false}}) {
    EXPECT_EQ(icon::contains(source, c.square), c.inside)
        << c.square.left << "," << c.square.top << " side " << c.square.side;
  }
}

}  // namespace
