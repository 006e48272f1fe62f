#pragma once

#include "platform/run/narration.h"

// The program's calls that narrate (narration.h): each tells the current machine's timeline,
// draws nothing and takes no time.
namespace platform {

void narrate(const Narration& narration);

void narrate_title();
void narrate_menu();
void narrate_prompt();
void narrate_demonstration(float q, FlowClass flow);
void narrate_pass(int pass);
void narrate_gate_step(StepKind step, int gate);
void narrate_reach_step(StepKind step, ReachName reach, int rows = 0);

}  // namespace platform
