#pragma once

#include "src/steps/steps.h"

namespace canal {

// The flow classes of Q, compared in single precision: 25 and 27 are normal.
inline bool is_low_flow(float k) {
  return k < 25.0f;
}
inline bool is_normal_flow(float k) {
  return k >= 25.0f && k <= 27.0f;
}
inline bool is_high_flow(float k) {
  return k > 27.0f;
}

// The animation of one pass, played on the scheme just drawn. Each draws over what is on the
// screen and leaves its last settings in force for the next pass's scheme.
//
// Low flow: the regulation at gate 2, then at gate 1. Leaves both gates where the pass began
// except on a demonstration's first pass, which leaves gate 2 at y1 231; ends with colour 0,
// a solid line of thickness 1 and fill style 1 in colour 12.
int low_flow(float k, PassState& s);
// Normal flow: the wedges fill and the middle reach rises by Q; no gate moves. Ends with
// colour 1 and a solid line of thickness 0.
int normal_flow(float k, PassState& s);
// High flow: the normal start, then the regulation at gate 1. Gate 2 never moves. Ends with
// colour 0, a solid line of thickness 1 and fill style 1 in colour 12.
int high_flow(float k, PassState& s);

}  // namespace canal
