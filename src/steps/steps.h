#pragma once

#include "src/platform_calls.h"

namespace canal {

// The locals of main1 that every pass shares: the gate state, set once per demonstration and
// carried from pass to pass, and the counters that the steps set afresh before each use.
struct PassState {
  int16 x1;    // gate 2 (right): left x, never changes
  int16 y1;    // gate 2: top y
  int16 y2;    // gate 2: bottom y
  int16 x12;   // gate 1 (left): left x, never changes
  int16 y12;   // gate 1: top y
  int16 y23;   // gate 1: bottom y
  int16 iii;   // blink counter of signal line 2
  int16 iiii;  // blink counter of signal line 1
  int16 i;     // row counter of the wedge fills and of the middle level drop
  int16 e;     // row counter of the other level runs
};

enum class Reach { upper, middle, lower };
// A gate together with its regulator and its signal line.
enum class Gate { one, two };

// Palette indices used as a rule: water rows are drawn blue to raise a level and black to
// lower one; green is every outline and the border of every fill.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;

inline constexpr int kGateStepMs = 100;
inline constexpr int kWedgeRowMs = 100;
inline constexpr int kLevelRowMs = 200;

// Q truncated toward zero into a 16-bit row index. Values beyond the 16-bit range (infinities
// too) saturate at -32768 or 32767, and NaN gives 0, so that no row loop can run away.
int16 trunc16(float q);

// Left end of wedge row i: trunc(X0 - i * s), in single precision for the 10.5 slope of the
// upper and lower reach and in double for the middle reach's 9.78; the low 16 bits count.
int16 wedge_left(Reach reach, int16 i);

// Wedge fill: in colour 1 and a solid line of thickness 1, which it leaves in force, draws the
// wedge rows of `reach` from `first` upward while i < bound (the row index converted exactly
// and compared in floating point), pausing after each row. The counter never wraps: the fill
// stops after row 32767.
int wedge_fill(Reach reach, int16 first, float bound, int pause_ms, int16& i);

// Level rows y = base - counter for counter = first, then one step towards last, ..., last,
// across the whole wedge of `reach`, each followed by the pause. A rise draws them in colour 1,
// a drop in colour 0; either leaves its colour in force.
int level_rise(Reach reach, int16 first, int16 last, int base, int pause_ms, int16& counter);
int level_drop(Reach reach, int16 first, int16 last, int base, int pause_ms, int16& counter);

// Middle rise by Q: middle level rows y = 273 - e for e = 15, 16, ... while e < Q - 8, 200 ms
// each, in colour 1. Stops after e = 32767 however large Q is.
int middle_rise_by_q(float k, int16& e);

// Three white flashes of the gate's signal line, 200 ms white and 200 ms green each; leaves
// colour 2. Counts with iii for gate 2 and iiii for gate 1.
int signal_blink(Gate gate, PassState& s);

// Redraws the gate's regulator circle in green and fills it light red; leaves colour 2 and
// fill style 1 in colour 12.
int engage_regulator(Gate gate);

// Moves the gate one pixel a step, 100 ms a step, the test before each step: a raise while its
// top y is greater than 212 (gate 2) or 170 (gate 1), a lower while it is at most 230 or 194.
// A raise that has stepped leaves colour 1, a lower colour 0; the state ends one pixel beyond
// the last body drawn.
int gate_raise(Gate gate, PassState& s);
int gate_lower(Gate gate, PassState& s);

}  // namespace canal
