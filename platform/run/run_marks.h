#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/run/host.h"
#include "platform/run/narration.h"

namespace platform {

// The places a run can go back or on to: the passes and regulation steps of the running
// demonstration, by program time, from its narrations. It exists so that the rules of going
// back (the step before now, the start of the running pass, the chapters a host lists) are
// numbers in one place, apart from the wait loop that acts on them. A fresh program starts with
// none (a replay narrates them again).
class RunMarks {
 public:
  // A pass or a regulation step begins at `at_ms`.
  struct Mark {
    std::uint64_t at_ms;
    Narration narration;
  };

  // Whether a narration is a place to go to: a pass or a regulation step begins.
  static bool is_mark(const Narration& narration) {
    return narration.kind == Narration::Kind::kPass || narration.kind == Narration::Kind::kStep;
  }

  // Takes a narration at program time `at_ms`. A demonstration starts afresh; its passes and
  // steps are kept when `keep` (only a live run goes back, and a headless one keeps its memory
  // flat however many passes it plays). Returns whether a mark was kept.
  bool take(const Narration& narration, std::uint64_t at_ms, bool keep);

  // The last mark before `now_ms`; nothing when none is.
  std::optional<std::uint64_t> before(std::uint64_t now_ms) const;
  // Where the running pass began; nothing outside a pass (or when its marks were not kept).
  std::optional<std::uint64_t> pass_start() const;
  // Where the first pass of the running demonstration began, while a pass runs.
  std::optional<std::uint64_t> demonstration_start() const;
  bool in_pass() const { return in_pass_; }
  const std::optional<Narration>& demonstration() const { return demonstration_; }
  const std::vector<Mark>& marks() const { return marks_; }

  // The chapters of `marks` (these marks, or more that a look ahead found) in the language of
  // `language`: each with its pass and what the picture shows from then on.
  std::vector<Chapter> chapters_of(const std::vector<Mark>& marks, std::string_view language) const;

 private:
  std::optional<Narration> demonstration_;  // of the running or last demonstration
  std::vector<Mark> marks_;                 // its passes and steps so far
  bool in_pass_ = false;
};

}  // namespace platform
