#pragma once

namespace platform {

// Where a point of a line of text lands on the screen. `along` runs in the reading direction
// from the start of the text, `across` downwards through the line, both in pixels.
// Horizontal text reads left to right from (x, y). Vertical text is the horizontal line turned
// 90 degrees counter-clockwise: it reads upwards, and its box of `length` pixels still has its
// top-left corner at (x, y).
struct TextPlacement {
  int x;
  int y;
  bool vertical;
  int length;

  int screen_x(int along, int across) const { return vertical ? x + across : x + along; }
  int screen_y(int along, int across) const {
    return vertical ? y + length - 1 - along : y + across;
  }
};

}  // namespace platform
