#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run/narration.h"

namespace platform {

// The words that a window says around the picture, in its caption band and its title.
struct WindowWords {
  const char* paused;      // the title's state
  const char* pause_hint;  // the band's, while paused where the run has no place to name
  // After where a paused run stands (Indication::where): how to go on, step and go back.
  const char* paused_keys;
  const char* saved;             // before the name of a picture just saved
  const char* not_saved;         // before a picture that could not be saved, and why
  const char* program;           // the program's name, that the title ends with
  const char* leave_fullscreen;  // for a few seconds after full screen opens
  const char* fill_screen;       // once, in a small window on a small screen
};

// The words of the captions in one language, and those of the window around them.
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
  // Added after a space, once a demonstration, to a regulator's first engagement: it stays lit
  // from then on.
  const char* stays_lit;
  // The word for rows after a number, in the plural form `plural` picks for it: one, few, many.
  const char* rows[3];
  int (*plural)(int n);
  // Where a paused run stands: %T the seconds, %P the pass.
  const char* paused_at;       // outside a pass: seconds since the run began
  const char* paused_in_pass;  // seconds since the pass began
  char decimal_mark;
  // Added to the prompt's caption while the typed line holds a comma, which the program's
  // reading of Q stops at: %Q the Q it reads, %D the typed number with a point.
  const char* comma_read;
  WindowWords window;
};

// The plural forms of English (one, many) and of Ukrainian (one, few, many), as indices into
// CaptionWords::rows.
int english_plural(int n);
int slavic_plural(int n);

// A language of the captions: its code, as the page names its own ("uk", "en"), and its words.
// Every text of a language is in its one block (captions.cpp); a missing one is a fault.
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

  // `at_ms` is the program time of the narration: steps that start at one time, which the
  // picture shows at once, are said together. Without it every step is said alone.
  void take(const Narration& narration, std::optional<std::uint64_t> at_ms = std::nullopt);
  // The line being typed at the prompt, in UTF-8: the caption names it as Q from then on.
  void take_typed(std::string typed);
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
  // The captions as they stand `passes` passes and `ms` of program time later in a run that
  // repeats its passes: the same, but for the pass numbers and the time of the running steps.
  Captions shifted(int passes, std::uint64_t ms) const;
  bool operator==(const Captions& other) const;
  // Whether the picture shows the canal's scheme: from the first pass of a demonstration on.
  bool shows_scheme() const { return scene_ == Narration::Kind::kDemonstration && pass_ > 0; }
  // What the program is showing: the title, the menu, the prompt or a demonstration; the keys
  // it reads follow from it.
  Narration::Kind scene() const { return scene_; }

 private:
  // A step being said, and whether it is a regulator's first engagement.
  struct Step {
    Narration narration;
    bool first_engagement = false;
    bool operator==(const Step&) const = default;
  };
  // The running steps were all done at once, at 0 ms: a wedge fill among them filled nothing
  // that the picture shows filling, and is not said.
  void take_demonstration(const Narration& narration);
  void take_pass(const Narration& narration, std::optional<std::uint64_t> at_ms);
  void take_step(const Narration& narration, std::optional<std::uint64_t> at_ms);
  void drop_instant_fills();
  std::string step_text(const Step& step) const;
  std::string prompt_text() const;
  std::string steps_text(const std::vector<Step>& steps) const;

  std::span<const CaptionLanguage> languages_;
  const CaptionWords* words_;

  Narration::Kind scene_ = Narration::Kind::kTitle;
  float q_ = 0;
  FlowClass flow_ = FlowClass::kLow;
  int pass_ = 0;
  bool engaged_[2] = {false, false};  // regulators 1 and 2 engaged in this demonstration
  std::string typed_;
  std::string q_typed_;      // Q as the demonstration's line was typed, where it reads as q_
  std::vector<Step> steps_;  // the running steps, all started at steps_at_
  std::optional<std::uint64_t> steps_at_;
  // The steps that ended the pass before, at the moment this one started: the picture shows
  // them with the new pass's first, so the caption says them first.
  std::vector<Step> carried_;
  int carried_pass_ = 0;
};

// Q as the trace and the captions write it: the shortest decimal that reads back as the stored
// single-precision value ("20", "27.5"); an infinity is 1e999 or -1e999.
std::string q_text(float q);

}  // namespace platform
