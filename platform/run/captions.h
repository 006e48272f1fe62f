#pragma once

#include <string>

#include "platform/run/narration.h"

namespace platform {

enum class Language { kUkrainian, kEnglish };

// Says in plain words what the picture shows now, from the program's narrations: the flow class
// and Q, the pass, and what the running regulation step does.
class Captions {
 public:
  void take(const Narration& narration);
  // The caption; `key_waiting` adds that the demonstration ends after the running pass.
  std::string text(Language language, bool key_waiting) const;
  // Whether the picture shows the canal's scheme: from the first pass of a demonstration on.
  bool shows_scheme() const { return scene_ == Narration::Kind::kDemonstration && pass_ > 0; }

 private:
  std::string step_text(Language language) const;

  Narration::Kind scene_ = Narration::Kind::kTitle;
  float q_ = 0;
  FlowClass flow_ = FlowClass::kLow;
  int pass_ = 0;
  bool has_step_ = false;
  Narration step_{Narration::Kind::kStep};
};

// Q as the trace and the captions write it: the shortest decimal that reads back as the stored
// single-precision value ("20", "27.5"); an infinity is 1e999 or -1e999.
std::string q_text(float q);

}  // namespace platform
