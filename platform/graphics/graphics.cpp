// Graphics start-up, settings, pixels and the outline primitives.
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <cstdlib>

#include "platform/run/machine.h"

namespace platform {
namespace {

DrawState& state() {
  return machine().draw;
}

// Puts back every default setting and an empty screen, as a mode set does.
void reset_screen_and_settings() {
  Machine& m = machine();
  m.screen.clear(0);
  // Drops every colour, line style and fill style chosen earlier, so callers must set them again
  // after a mode change.
  m.draw = DrawState{};
  m.console.column = 0;
  m.console.row = 0;
}

// Keeps the low four bits, so 17 becomes 1 and -1 becomes 15, and the result is a valid palette
// index.
std::uint8_t colour_index(int colour) {
  return static_cast<std::uint8_t>(colour & 0x0F);
}

// Gives 16 bits, one a pixel along the line. Only style 4 uses user_pattern, cut to its low 16
// bits; unlisted styles are solid.
std::uint16_t pattern_of_style(int style, unsigned user_pattern) {
  switch (style) {
    case 1:
      return 0xCCCC;  // dotted
    case 2:
      return 0xFC78;  // centre line
    case 3:
      return 0xF8F8;  // dashed
    case 4:
      return static_cast<std::uint16_t>(user_pattern);
    default:
      return 0xFFFF;  // solid
  }
}

// Plots pixel number `step` of a styled line, widened across the line for thickness 3.
void plot_line_pixel(int x, int y, int step, bool mostly_horizontal) {
  const DrawState& s = state();
  // The pattern repeats every 16 steps, top bit first: with 0xF8F8, steps 0 to 4 are drawn and 5
  // to 7 skipped.
  if ((s.line_pattern & (0x8000u >> (step & 15))) == 0) return;
  Framebuffer& screen = machine().screen;
  screen.set(x, y, s.colour);
  if (s.line_thickness != 3) return;
  if (mostly_horizontal) {
    screen.set(x, y - 1, s.colour);
    screen.set(x, y + 1, s.colour);
  } else {
    screen.set(x - 1, y, s.colour);
    screen.set(x + 1, y, s.colour);
  }
}

}  // namespace

void initgraph(std::int16_t* graphdriver, std::int16_t* graphmode, const char* driver_directory) {
  (void)driver_directory;
  Machine& m = machine();
  // When the display does not open, the screen, the settings and graph_mode stay as they were;
  // only the result and the active flag change.
  if (!m.timeline.open_display()) {
    m.graphics_active = false;
    m.graph_result = grNotDetected;
    if (graphdriver != nullptr) *graphdriver = grNotDetected;
    return;
  }
  // The caller's requested driver and mode are not read, only overwritten with the ones in use.
  if (graphdriver != nullptr) *graphdriver = kVgaDriver;
  if (graphmode != nullptr) *graphmode = kVgaHiMode;
  m.graph_mode = kVgaHiMode;
  m.graphics_active = true;
  m.graph_result = grOk;
  reset_screen_and_settings();
}

int graphresult() {
  Machine& m = machine();
  const int result = m.graph_result;
  // Reading the result resets it, so a second call returns grOk; a caller that needs the code
  // twice must keep it.
  m.graph_result = grOk;
  return result;
}

const char* grapherrormsg(int errorcode) {
  switch (errorcode) {
    case grOk:
      return "No error";
    case -1:
      return "Graphics not initialised";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return "Device driver file not found (VGA.DRV)";
    case grInvalidDriver:
      return "Invalid device driver file (VGA.DRV)";
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case grFontNotFound:
      return "Font file not found (GOTHIC.FNT)";
    case grIOerror:
      return "Graphics I/O error";
    default:
      return "Graphics error";
  }
}

int getgraphmode() {
  return machine().graph_mode;
}

// Takes the mode unchecked and leaves graphics_active and graph_result alone, but wipes the
// picture and the settings.
void setgraphmode(int mode) {
  machine().graph_mode = mode;
  reset_screen_and_settings();
}

void clearviewport() {
  machine().screen.clear(0);
}

int getmaxx() {
  return kScreenWidth - 1;
}
int getmaxy() {
  return kScreenHeight - 1;
}
int getmaxcolor() {
  return kColourCount - 1;
}

void setbkcolor(int colour) {
  state().background = colour_index(colour);
}
void setcolor(int colour) {
  state().colour = colour_index(colour);
}
int getcolor() {
  return state().colour;
}

void setlinestyle(int style, unsigned pattern, int thickness) {
  DrawState& s = state();
  s.line_style = style;
  s.line_pattern = pattern_of_style(style, pattern);
  s.line_thickness = thickness;
}

void setfillstyle(int pattern, int colour) {
  DrawState& s = state();
  // Stored as given; an unknown style becomes solid only when fill_pattern looks it up.
  s.fill_style = pattern;
  s.fill_colour = colour_index(colour);
}

void putpixel(int x, int y, int colour) {
  machine().screen.set(x, y, colour_index(colour));
}

unsigned getpixel(int x, int y) {
  // The bounds test must come first because at() indexes the pixels without one; points off the
  // screen read as 0.
  return Framebuffer::contains(x, y) ? machine().screen.at(x, y) : 0u;
}

// Bresenham's line, always walked from the left (or upper) end so that a line and its reverse
// cover the same pixels.
void line(int x1, int y1, int x2, int y2) {
  // After the swap dx is never negative, so only y needs a step direction.
  if (x2 < x1 || (x2 == x1 && y2 < y1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const DrawState& s = state();
  // Patterned or three-pixel lines must take the walk, since only plot_line_pixel applies the
  // pattern and the widening.
  if ((y1 == y2 || x1 == x2) && s.line_pattern == 0xFFFF && s.line_thickness != 3) {
    // A solid one-pixel row or column, as the water rows and gate edges are: the same pixels
    // as the walk below.
    Framebuffer& screen = machine().screen;
    if (y1 == y2) {
      screen.fill_row(y1, x1, x2, s.colour);
    } else {
      screen.fill_column(x1, y1, y2, s.colour);
    }
    return;
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  const int y_step = y2 >= y1 ? 1 : -1;
  const bool mostly_horizontal = dx >= dy;
  // Starting at half the longer side centres the minor steps: (0,0) to (4,2) starts with error 2
  // and plots (0,0), (1,0), (2,1), (3,1), (4,2).
  int error = (mostly_horizontal ? dx : dy) / 2;
  int x = x1;
  int y = y1;
  const int steps = mostly_horizontal ? dx : dy;
  // Inclusive, so both end points are plotted.
  for (int step = 0; step <= steps; ++step) {
    plot_line_pixel(x, y, step, mostly_horizontal);
    if (mostly_horizontal) {
      ++x;
      error -= dy;
      if (error < 0) {
        y += y_step;
        error += dx;
      }
    } else {
      y += y_step;
      error -= dx;
      if (error < 0) {
        ++x;
        error += dy;
      }
    }
  }
}

// Neighbouring sides share their corner pixels. Because line reorders its ends, a pattern starts
// at the left or upper end of each side, not running on round the corners.
void rectangle(int left, int top, int right, int bottom) {
  line(left, top, right, top);
  line(right, top, right, bottom);
  line(right, bottom, left, bottom);
  line(left, bottom, left, top);
}

// The midpoint circle: an eight-connected closed outline, so a fill inside it cannot leak out.
void circle(int x, int y, int radius) {
  Framebuffer& screen = machine().screen;
  // Only the colour is taken from the settings; line pattern and thickness have no effect here.
  const std::uint8_t colour = state().colour;
  auto plot_octants = [&](int dx, int dy) {
    screen.set(x + dx, y + dy, colour);
    screen.set(x - dx, y + dy, colour);
    screen.set(x + dx, y - dy, colour);
    screen.set(x - dx, y - dy, colour);
    screen.set(x + dy, y + dx, colour);
    screen.set(x - dy, y + dx, colour);
    screen.set(x + dy, y - dx, colour);
    screen.set(x - dy, y - dx, colour);
  };
  int dx = 0;
  int dy = radius;
  // The sign tells whether dy stays or shrinks at the next step. Radius 3 starts at -2 and plots
  // the offsets (0,3), (1,3), (2,2), then stops as dx passes dy. A negative radius draws nothing.
  int decision = 1 - radius;
  while (dx <= dy) {
    plot_octants(dx, dy);
    ++dx;
    if (decision < 0) {
      decision += 2 * dx + 1;
    } else {
      --dy;
      decision += 2 * (dx - dy) + 1;
    }
  }
}

}  // namespace platform
