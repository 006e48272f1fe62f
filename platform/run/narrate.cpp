/*
 * Passes what the program is about to do to the timeline of the calling thread's current machine,
 * so a MachineScope must be alive there; fields a helper does not name keep their defaults.
 */
#include "platform/run/narrate.h"

#include "platform/run/machine.h"

namespace platform {

void narrate(const Narration& narration) {
  machine().timeline.narrate(narration);
}

void narrate_title() {
  narrate({Narration::Kind::kTitle});
}

void narrate_menu() {
  narrate({Narration::Kind::kMenu});
}

void narrate_prompt() {
  narrate({Narration::Kind::kPrompt});
}

void narrate_demonstration(float q, FlowClass flow) {
  narrate({.kind = Narration::Kind::kDemonstration, .q = q, .flow = flow});
}

void narrate_pass(int pass) {
  narrate({.kind = Narration::Kind::kPass, .pass = pass});
}

void narrate_gate_step(StepKind step, int gate) {
  narrate({.kind = Narration::Kind::kStep, .step = step, .gate = gate});
}

// Leaves gate at 0, which marks the step as one of a reach.
void narrate_reach_step(StepKind step, ReachName reach, int rows) {
  narrate({.kind = Narration::Kind::kStep, .step = step, .reach = reach, .rows = rows});
}
}  // namespace platform
