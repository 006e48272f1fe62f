// Square icons cut from a picture of the program's screen: the part of the tool that neither
// reads nor writes files, so that tests can check it pixel by pixel.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace icon {

// A picture of packed 0xRRGGBB pixels, row by row from the top-left corner.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A square part of a picture: its top-left corner and the length of its side, in pixels.
struct Square {
  int left = 0;
  int top = 0;
  int side = 0;
};

inline bool contains(const Picture& picture, Square square) {
  return square.side > 0 && square.left >= 0 && square.top >= 0 &&
         square.left + square.side <= picture.width && square.top + square.side <= picture.height;
}

// How many pixels of each colour the square holds, in the order the colours are first seen.
using ColourCounts = std::vector<std::pair<std::uint32_t, int>>;

inline ColourCounts count_colours(const Picture& source, Square square) {
  ColourCounts counts;
  for (int y = square.top; y < square.top + square.side; ++y) {
    for (int x = square.left; x < square.left + square.side; ++x) {
      const std::uint32_t colour = source.at(x, y);
      auto it = counts.begin();
      while (it != counts.end() && it->first != colour)
        ++it;
      if (it == counts.end()) {
        counts.emplace_back(colour, 1);
      } else {
        ++it->second;
      }
    }
  }
  return counts;
}

inline int count_of(const ColourCounts& counts, std::uint32_t colour) {
  for (const auto& [known, count] : counts)
    if (known == colour) return count;
  return 0;
}

// The colour that an icon pixel takes from the block it covers (x0 <= x < x1, y0 <= y < y1):
// of the colours in the block, the one that is rarest in the whole square (`counts`; the first
// seen wins a tie). A line one pixel wide thus survives the reduction, as do the details drawn
// over a plain background, where taking any single pixel of the block would often drop them.
inline std::uint32_t block_colour(const Picture& source, const ColourCounts& counts, int x0, int y0,
                                  int x1, int y1) {
  std::uint32_t rarest = source.at(x0, y0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t colour = source.at(x, y);
      if (count_of(counts, colour) < count_of(counts, rarest)) rarest = colour;
    }
  }
  return rarest;
}

// The square of `source` scaled to size x size pixels; the square must lie inside the source.
// Enlarging takes for each icon pixel the source pixel under its centre (nearest pixel), so that
// the picture stays sharp; reducing gives it its block's colour as block_colour() says.
inline Picture scale_square(const Picture& source, Square square, int size) {
  Picture icon{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
  const auto start = [&](int i) { return i * square.side / size; };  // of icon pixel i's block
  const ColourCounts counts = size < square.side ? count_colours(source, square) : ColourCounts{};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint32_t colour = 0;
      if (size >= square.side) {
        const int sx = (2 * x + 1) * square.side / (2 * size);
        const int sy = (2 * y + 1) * square.side / (2 * size);
        colour = source.at(square.left + sx, square.top + sy);
      } else {
        colour = block_colour(source, counts, square.left + start(x), square.top + start(y),
                              square.left + start(x + 1), square.top + start(y + 1));
      }
      icon.pixels[static_cast<std::size_t>(y) * size + x] = colour;
    }
  }
  return icon;
}

}  // namespace icon
