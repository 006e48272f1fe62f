/*
 * Maps each enumerator to fixed lowercase text; the views point to string literals, so they stay
 * valid for the whole run.
 */
#include "platform/run/narration.h"

namespace platform {

std::string_view name_of(Narration::Kind kind) {
  // Here and in the functions below, the last enumerator breaks out to the final return, so every
  // path returns a name. With no default label, a compiler that checks switches can point out a
  // newly added enumerator; left without a case, it would take the last one's name.
  switch (kind) {
    case Narration::Kind::kTitle:
      return "title";
    case Narration::Kind::kMenu:
      return "menu";
    case Narration::Kind::kPrompt:
      return "prompt";
    case Narration::Kind::kDemonstration:
      return "demonstration";
    case Narration::Kind::kPass:
      return "pass";
    case Narration::Kind::kStep:
      break;
  }
  return "step";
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
