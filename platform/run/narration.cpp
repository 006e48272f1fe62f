#include "platform/run/narration.h"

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

void narrate_reach_step(StepKind step, ReachName reach, int rows) {
  narrate({.kind = Narration::Kind::kStep, .step = step, .reach = reach, .rows = rows});
}

std::string_view name_of(FlowClass flow) {
  switch (flow) {
    case FlowClass::kLow:
      return "low";
    case FlowClass::kNormal:
      return "normal";
    case FlowClass::kHigh:
      break;
  }
  return "high";
}

std::string_view name_of(StepKind step) {
  switch (step) {
    case StepKind::kWedgeFill:
      return "wedge fill";
    case StepKind::kLevelRise:
      return "level rise";
    case StepKind::kLevelDrop:
      return "level drop";
    case StepKind::kSignalBlink:
      return "signal blink";
    case StepKind::kRegulatorEngagement:
      return "regulator engagement";
    case StepKind::kGateRaise:
      return "gate raise";
    case StepKind::kGateLower:
      break;
  }
  return "gate lower";
}

std::string_view name_of(ReachName reach) {
  switch (reach) {
    case ReachName::kUpper:
      return "upper";
    case ReachName::kMiddle:
      return "middle";
    case ReachName::kLower:
      break;
  }
  return "lower";
}

}  // namespace platform
