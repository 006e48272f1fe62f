#pragma once

#include "src/platform_calls.h"

namespace canal {

// The gate primitives. Each draws in the current colour and line style, sets nothing and
// returns 0.
// Body of gate 2: the rectangle (x1, y1)-(460, y2).
int leva(int16 x1, int16 y1, int16 y2);
// Stem of gate 2, from regulator 2 down to the gate's top: (455, 205)-(455, y1).
int tricky(int16 y1);
// Body of gate 1: the rectangle (x12, y12)-(160, y23).
int leva1(int16 x12, int16 y12, int16 y23);
// Stem of gate 1, from regulator 1 down to the gate's top: (155, 164)-(155, y12).
int tricky1(int16 y12);

// The three segments of each signal line, in the order the scheme and the blink draw them,
// in the current colour.
int signal_line1();
int signal_line2();

// Draws the canal scheme over whatever is on the screen: every outline in green, the sensor
// marks in red, the water body solid blue and the ground band interleaved brown. Gate 2 is
// drawn at (x1, y1, y2), gate 1's stem ends at y12; gate 1's body is always at its start.
// Sets no line style: the lines are drawn in the one in force. Leaves colour 2 and fill
// style 9 in colour 6.
int draw_scheme(int16 x1, int16 y1, int16 y2, int16 y12);

}  // namespace canal
