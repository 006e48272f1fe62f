#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/run/narration.h"

namespace platform {

// The words of the captions in one language.
struct CaptionWords {
  const char* title;
  const char* menu;
  const char* prompt;
  const char* flow[3];  // in the order of FlowClass
  const char* pass;
  const char* ends_after_pass;
  const char* reach_in[3];  // "in the upper reach", in the order of ReachName
  const char* reach_of[3];  // "the upper reach" as the thing that fills
  // What each step does, in the order of StepKind: %G is the gate's number, %R the reach,
  // %I "in the reach".
  const char* steps[7];
  // Where a paused run stands: %T the seconds, %P the pass.
  const char* paused_at;       // outside a pass: seconds since the run began
  const char* paused_in_pass;  // seconds since the pass began
  char decimal_mark;
};

// A language of the captions: its code, as the page names its own ("uk", "en"), and its words.
struct CaptionLanguage {
  std::string_view code;
  CaptionWords words;
};

// Every language the captions are written in; the first is the one of a host that asks for none.
std::span<const CaptionLanguage> caption_languages();

// Says in plain words what the picture shows now, from the program's narrations: the flow class
// and Q, the pass, and what the running regulation step does.
class Captions {
 public:
  explicit Captions(std::span<const CaptionLanguage> languages = caption_languages());

  void take(const Narration& narration);
  // Writes the captions in the language of `code` from now on; a code without words, in the
  // first language.
  void set_language(std::string_view code);
  // The caption; `key_waiting` adds that the demonstration ends after the running pass.
  std::string text(bool key_waiting) const;
  // Where a paused run stands: at program time `at_ms`, `into_pass_ms` into the running pass
  // when one runs ("paused at 3.2 s of pass 1").
  std::string where(std::uint64_t at_ms, std::optional<std::uint64_t> into_pass_ms) const;
  // What begins at the last pass or step taken: the step's words, or the pass and its number.
  std::string moment_text() const;
  int pass() const { return pass_; }
  // Whether the picture shows the canal's scheme: from the first pass of a demonstration on.
  bool shows_scheme() const { return scene_ == Narration::Kind::kDemonstration && pass_ > 0; }

 private:
  std::string step_text() const;

  std::span<const CaptionLanguage> languages_;
  const CaptionWords* words_;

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
