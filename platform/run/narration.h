#pragma once

#include <cstdint>
#include <string_view>

// What the program says it is about to do, for the trace and the captions. A narration draws
// nothing and takes no program time. This is the vocabulary that the hosts, the captions and the
// outputs share; it reaches nothing. The program tells the timeline through narrate.h.
namespace platform {

enum class FlowClass { kLow, kNormal, kHigh };

enum class StepKind {
  kWedgeFill,
  kLevelRise,
  kLevelDrop,
  kSignalBlink,
  kRegulatorEngagement,
  kGateRaise,
  kGateLower,
};

enum class ReachName { kUpper, kMiddle, kLower };

struct Narration {
  enum class Kind { kTitle, kMenu, kPrompt, kDemonstration, kPass, kStep };
  Kind kind;
  float q = 0;                       // kDemonstration: Q as stored
  FlowClass flow = FlowClass::kLow;  // kDemonstration
  int pass = 0;                      // kPass: 1 for the first pass of a demonstration
  StepKind step = StepKind::kWedgeFill;
  int gate = 0;  // kStep: 1 or 2 for the steps of a gate, its regulator or signal line
  ReachName reach = ReachName::kUpper;  // kStep with gate 0: the reach it works on
  int rows = 0;  // kStep of a level rise or drop: how many level rows it draws
  bool operator==(const Narration&) const = default;
};

// The names the trace and the page use: "title", "pass", "low", "wedge fill", "upper", ...
std::string_view name_of(Narration::Kind kind);
std::string_view name_of(FlowClass flow);
std::string_view name_of(StepKind step);
std::string_view name_of(ReachName reach);

}  // namespace platform
