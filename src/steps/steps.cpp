#include "src/steps/steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "src/scheme/scheme.h"

namespace canal {
namespace {

constexpr int kWhite = 15;
constexpr int kBlinkHalfMs = 200;
constexpr int kBlinkCycles = 3;
constexpr int16 kLastRow = std::numeric_limits<int16>::max();

// The value of v on a 16-bit machine: its low 16 bits, as a signed int.
int16 wrap16(std::int32_t v) {
  return static_cast<int16>(v);
}

void pause(int ms) {
  delay(static_cast<std::uint16_t>(ms));
}

// Where the rows of a reach lie: row 0 of its wedge at (right, base), its level rows from
// level_left to right.
struct ReachRows {
  int right;
  int base;
  int level_left;
};

ReachRows reach_rows(Reach reach) {
  switch (reach) {
    case Reach::upper:
      return {149, 238, 11};
    case Reach::middle:
      return {449, 283, 201};
    case Reach::lower:
      break;
  }
  return {619, 309, 501};
}

void level_row(Reach reach, int y) {
  const ReachRows r = reach_rows(reach);
  line(r.level_left, y, r.right, y);
}

void level_run(Reach reach, int16 first, int16 last, int base, int pause_ms, int16& counter) {
  const int step = last >= first ? 1 : -1;
  for (counter = first;; counter = wrap16(counter + step)) {
    level_row(reach, wrap16(base - counter));
    pause(pause_ms);
    if (counter == last) break;
  }
}

// Whether the picture shows water in the reach's row y, on screen. The narration counts the
// rows a step turns to water or back, which is how far the picture shows the level move.
bool shows_water(Reach reach, int y) {
  const ReachRows r = reach_rows(reach);
  return getpixel((r.level_left + r.right) / 2, y) == kBlue;
}

bool on_screen(int y) {
  return y >= 0 && y < 480;
}

// Whether row y from x0 to x1 (the part on screen) is water all along, as the picture showed it
// before the scheme was drawn again: each pass redraws the scheme's green lines over the water of
// the pass before, and the fill only covers them again, which the picture does not show as water
// rising.
bool all_water(int x0, int x1, int y) {
  for (int x = std::max(x0, 0); x <= std::min(x1, 639); ++x) {
    const int colour = getpixel(x, y);
    if (colour != kBlue && colour != kGreen) return false;
  }
  return true;
}

// How many of the level rows base - first, ..., base - last a rise turns to water or a drop
// turns from water: the rows the picture shows the level move by.
int rows_changed(Reach reach, int16 first, int16 last, int base, bool rise) {
  const int step = last >= first ? 1 : -1;
  int rows = 0;
  for (int counter = first;; counter += step) {
    const int y = wrap16(base - counter);
    if (on_screen(y) && shows_water(reach, y) != rise) ++rows;
    if (counter == last) break;
  }
  return rows;
}

// The moving edges of a gate, in the gate state, and the x span of its erase rows.
struct GateRows {
  int16& top;
  int16& bottom;
  int left;
  int right;
};

GateRows gate_rows(Gate gate, PassState& s) {
  if (gate == Gate::two) return {s.y1, s.y2, 450, 460};
  return {s.y12, s.y23, 150, 160};
}

// The body and stem of the gate where it stands, in green.
void draw_gate(Gate gate, const PassState& s) {
  setcolor(kGreen);
  if (gate == Gate::two) {
    leva(s.x1, s.y1, s.y2);
    tricky(s.y1);
  } else {
    leva1(s.x12, s.y12, s.y23);
    tricky1(s.y12);
  }
}

// The narration's names of the program's reaches and gates.
platform::ReachName narrated(Reach reach) {
  switch (reach) {
    case Reach::upper:
      return platform::ReachName::kUpper;
    case Reach::middle:
      return platform::ReachName::kMiddle;
    case Reach::lower:
      break;
  }
  return platform::ReachName::kLower;
}

int narrated(Gate gate) {
  return gate == Gate::two ? 2 : 1;
}

}  // namespace

int16 trunc16(float q) {
  if (std::isnan(q)) return 0;
  const float whole = std::trunc(q);
  if (whole <= std::numeric_limits<int16>::min()) return std::numeric_limits<int16>::min();
  if (whole >= std::numeric_limits<int16>::max()) return std::numeric_limits<int16>::max();
  return static_cast<int16>(whole);
}

int16 wedge_left(Reach reach, int16 i) {
  switch (reach) {
    case Reach::upper:
      return wrap16(static_cast<std::int32_t>(149.0f - static_cast<float>(i) * 10.5f));
    case Reach::middle:
      return wrap16(static_cast<std::int32_t>(449.0 - i * 9.78));
    case Reach::lower:
      break;
  }
  return wrap16(static_cast<std::int32_t>(619.0f - static_cast<float>(i) * 10.5f));
}

int wedge_fill(Reach reach, int16 first, float bound, int pause_ms, int16& i) {
  const ReachRows r = reach_rows(reach);
  int rows = 0;  // of the rows the loop below draws, the ones not yet water all along
  for (int n = first; n <= kLastRow && static_cast<float>(n) < bound; ++n) {
    const int y = wrap16(r.base - n);
    if (on_screen(y) && !all_water(wedge_left(reach, wrap16(n)), r.right, y)) ++rows;
  }
  narrate_reach_step(StepKind::kWedgeFill, narrated(reach), rows);
  setcolor(kBlue);
  setlinestyle(0, 0, 1);
  for (i = first; static_cast<float>(i) < bound; ++i) {
    const int16 y = wrap16(r.base - i);
    line(wedge_left(reach, i), y, r.right, y);
    pause(pause_ms);
    if (i == kLastRow) break;
  }
  return 0;
}

int level_rise(Reach reach, int16 first, int16 last, int base, int pause_ms, int16& counter) {
  narrate_reach_step(StepKind::kLevelRise, narrated(reach),
                     rows_changed(reach, first, last, base, true));
  setcolor(kBlue);
  level_run(reach, first, last, base, pause_ms, counter);
  return 0;
}

int level_drop(Reach reach, int16 first, int16 last, int base, int pause_ms, int16& counter) {
  narrate_reach_step(StepKind::kLevelDrop, narrated(reach),
                     rows_changed(reach, first, last, base, false));
  setcolor(kBlack);
  level_run(reach, first, last, base, pause_ms, counter);
  return 0;
}

int middle_rise_by_q(float k, int16& e) {
  const float bound = k - 8.0f;
  int rows = 0;  // of those the loop below draws, the ones not yet water
  for (int n = 15; n <= kLastRow && static_cast<float>(n) < bound; ++n) {
    const int y = wrap16(273 - n);
    if (on_screen(y) && !shows_water(Reach::middle, y)) ++rows;
  }
  narrate_reach_step(StepKind::kLevelRise, platform::ReachName::kMiddle, rows);
  setcolor(kBlue);
  for (e = 15; static_cast<float>(e) < bound; ++e) {
    level_row(Reach::middle, wrap16(273 - e));
    pause(kLevelRowMs);
    if (e == kLastRow) break;
  }
  return 0;
}

int signal_blink(Gate gate, PassState& s) {
  narrate_gate_step(StepKind::kSignalBlink, narrated(gate));
  int16& counter = gate == Gate::two ? s.iii : s.iiii;
  const auto draw_line = gate == Gate::two ? signal_line2 : signal_line1;
  counter = 0;
  do {
    setcolor(kWhite);
    draw_line();
    pause(kBlinkHalfMs);
    setcolor(kGreen);
    draw_line();
    pause(kBlinkHalfMs);
    ++counter;
  } while (counter < kBlinkCycles);
  return 0;
}

int engage_regulator(Gate gate) {
  narrate_gate_step(StepKind::kRegulatorEngagement, narrated(gate));
  const int x = gate == Gate::two ? 455 : 155;
  const int y = gate == Gate::two ? 196 : 155;
  setcolor(kGreen);
  circle(x, y, 9);
  setfillstyle(1, 12);
  floodfill(x, y, kGreen);
  return 0;
}

int gate_raise(Gate gate, PassState& s) {
  narrate_gate_step(StepKind::kGateRaise, narrated(gate));
  GateRows g = gate_rows(gate, s);
  const int stop = gate == Gate::two ? 212 : 170;
  while (g.top > stop) {
    draw_gate(gate, s);
    pause(kGateStepMs);
    setcolor(kBlack);
    line(g.left, g.top + 1, g.right, g.top + 1);
    line(g.left, g.bottom + 1, g.right, g.bottom + 1);
    setcolor(kBlue);
    line(g.left, g.bottom + 1, g.right, g.bottom + 1);
    --g.top;
    --g.bottom;
  }
  return 0;
}

// Gate 1's bottom erase row stops one pixel short of the body's right edge, which keeps a green
// pixel there on every step.
int gate_lower(Gate gate, PassState& s) {
  narrate_gate_step(StepKind::kGateLower, narrated(gate));
  GateRows g = gate_rows(gate, s);
  const int stop = gate == Gate::two ? 230 : 194;
  const int bottom_right = gate == Gate::two ? 460 : 159;
  while (g.top <= stop) {
    draw_gate(gate, s);
    pause(kGateStepMs);
    setcolor(kBlack);
    line(g.left, g.top - 1, g.right, g.top - 1);
    line(g.left, g.bottom - 1, bottom_right, g.bottom - 1);
    ++g.top;
    ++g.bottom;
  }
  return 0;
}

}  // namespace canal
