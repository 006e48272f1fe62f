#include "src/scenarios/scenarios.h"

namespace canal {
namespace {

void regulate_at_gate2(float k, PassState& s) {
  signal_blink(Gate::two, s);
  engage_regulator(Gate::two);
  gate_raise(Gate::two, s);
  setlinestyle(0, 0, 0);
  level_drop(Reach::lower, 13, 9, 306, kLevelRowMs, s.e);
  wedge_fill(Reach::middle, trunc16(k), 25, kWedgeRowMs, s.i);
  gate_lower(Gate::two, s);
  setlinestyle(0, 0, 0);
  level_rise(Reach::middle, 15, 21, 273, kLevelRowMs, s.e);
}

// Shared by the low and the high scenario: the middle reach drops back to y 258 while gate 1
// lets water through, and the upper reach refills.
void regulate_at_gate1(PassState& s) {
  signal_blink(Gate::one, s);
  engage_regulator(Gate::one);
  gate_raise(Gate::one, s);
  setlinestyle(0, 0, 0);
  level_drop(Reach::middle, 30, 25, 282, kLevelRowMs, s.i);
  wedge_fill(Reach::upper, 3, 14, kWedgeRowMs, s.i);
  gate_lower(Gate::one, s);
  level_rise(Reach::upper, 8, 12, 233, kLevelRowMs, s.e);
}

// Its first row lies on the upper level line, which it blackens between x 11 and 149.
void upper_drop(PassState& s) {
  level_drop(Reach::upper, 13, 9, 233, 0, s.e);
}

}  // namespace

int low_flow(float k, PassState& s) {
  setfillstyle(1, 1);
  floodfill(610, 300, 2);
  wedge_fill(Reach::upper, 0, 3, 0, s.i);
  wedge_fill(Reach::lower, 0, 12, 0, s.i);
  wedge_fill(Reach::middle, 0, k, kWedgeRowMs, s.i);
  regulate_at_gate2(k, s);
  regulate_at_gate1(s);
  level_rise(Reach::lower, 8, 12, 306, kLevelRowMs, s.e);
  upper_drop(s);
  return 0;
}

int normal_flow(float k, PassState& s) {
  wedge_fill(Reach::upper, 0, 14, 0, s.i);
  wedge_fill(Reach::lower, 0, 11, 0, s.i);
  wedge_fill(Reach::middle, 0, 25, 0, s.i);
  setlinestyle(0, 0, 0);
  middle_rise_by_q(k, s.e);
  return 0;
}

int high_flow(float k, PassState& s) {
  normal_flow(k, s);
  regulate_at_gate1(s);
  upper_drop(s);
  return 0;
}

}  // namespace canal
