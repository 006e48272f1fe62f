#pragma once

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
  // %I "in the reach", %N the number of level rows and its word ("5 rows").
  const char* steps[7];
  // A wedge fill, level rise or level drop that changes no row of the picture (%I as above).
  const char* level_holds;
  // Added, once a demonstration, to a regulator's first engagement: it stays lit from then on.
  const char* stays_lit;
  // The word for rows after a number, in the plural form `plural` picks for it: one, few, many.
  const char* rows[3];
  int (*plural)(int n);
};

// The plural forms of English (one, many) and of Ukrainian (one, few, many), as indices into
// CaptionWords::rows.
int english_plural(int n);
int slavic_plural(int n);

// A language of the captions: its code, as the page names its own ("uk", "en"), and its words.
struct CaptionLanguage {
  std::string_view code;
  CaptionWords words;
};

// Every language the captions are written in; the first is the one of a host that asks for none.
std::span<const CaptionLanguage> caption_languages();

// Says in plain words what the picture shows now, from the program's narrations: the flow class
// and Q (from the prompt on, as it is typed), the pass, and what the running regulation step
// does. Each step's words say what the picture shows next and nothing it does not show.
class Captions {
 public:
  explicit Captions(std::span<const CaptionLanguage> languages = caption_languages());

  void take(const Narration& narration);
  // The line being typed at the prompt, in UTF-8: the caption names it as Q from then on.
  void take_typed(std::string typed);
  // Writes the captions in the language of `code` from now on; a code without words, in the
  // first language.
  void set_language(std::string_view code);
  // The caption; `key_waiting` adds that the demonstration ends after the running pass.
  std::string text(bool key_waiting) const;
  // Whether the picture shows the canal's scheme: from the first pass of a demonstration on.
  bool shows_scheme() const { return scene_ == Narration::Kind::kDemonstration && pass_ > 0; }
  // What the program is showing: the title, the menu, the prompt or a demonstration; the keys
  // it reads follow from it.
  Narration::Kind scene() const { return scene_; }

 private:
  std::string step_text() const;

  std::span<const CaptionLanguage> languages_;
  const CaptionWords* words_;

  Narration::Kind scene_ = Narration::Kind::kTitle;
  float q_ = 0;
  FlowClass flow_ = FlowClass::kLow;
  int pass_ = 0;
  bool has_step_ = false;
  bool engaged_[2] = {false, false};  // regulators 1 and 2 engaged in this demonstration
  bool first_engagement_ = false;     // the running step is a regulator's first engagement
  std::string typed_;
  Narration step_{Narration::Kind::kStep};
};

// Q as the trace and the captions write it: the shortest decimal that reads back as the stored
// single-precision value ("20", "27.5"); an infinity is 1e999 or -1e999.
std::string q_text(float q);

}  // namespace platform
