#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run/captions.h"
#include "platform/run/host.h"
#include "platform/run/narration.h"

namespace platform {

// The places a run can go back or on to: the passes and regulation steps of the running
// demonstration, by program time, from its narrations. It exists so that the rules of going
// back (the step before now, the start of the running pass, the chapters a host lists) are
// numbers in one place, apart from the wait loop that acts on them. The marks of a run's past
// stand when it goes back: they are cut back to what they were at the moment a replay starts
// from (a checkpoint, or the start), and the replay narrates the rest again.
class RunMarks {
 public:
  // A pass or a regulation step begins at `at_ms`.
  struct Mark {
    std::uint64_t at_ms;
    Narration narration;
  };

  // What the marks were at a moment, to cut them back to (cut_back); the default is the start
  // of a run, with none.
  struct Kept {
    std::size_t marks = 0;
    std::size_t demonstration_begin = 0;
    std::uint64_t demonstrations = 0;
    std::optional<Narration> demonstration;
    std::optional<std::uint64_t> last_pass_start;
    bool in_pass = false;
    std::size_t chapters = 0;
    Captions chapter_captions = Captions();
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
  // Where the last pass that began before `ms` began; nothing when none of those kept did.
  std::optional<std::uint64_t> pass_before(std::uint64_t ms) const;
  // Where the running pass began; nothing outside a pass (or when its marks were not kept).
  std::optional<std::uint64_t> pass_start() const {
    return in_pass_ ? last_pass_start_ : std::nullopt;
  }
  // Where the first pass of the running demonstration began, while a pass runs.
  std::optional<std::uint64_t> demonstration_start() const {
    return pass_start() ? std::optional(mark_at(demonstration_begin_).at_ms) : std::nullopt;
  }
  bool in_pass() const { return in_pass_; }
  const std::optional<Narration>& demonstration() const { return demonstration_; }
  // The marks of the running (or last) demonstration, each made: as many as it has.
  std::vector<Mark> marks() const;

  Kept kept() const;
  // The marks of the run so far, of every demonstration.
  std::size_t count() const;
  // Where the last pass kept began.
  std::optional<std::uint64_t> last_pass_start() const { return last_pass_start_; }
  // The run repeats its marks from the `from`-th on, `times` times more, each `period_ms` later
  // and one pass on: as if it had narrated them, at a cost that does not grow with `times`
  // (but for the chapters, when they are kept).
  void repeat(std::size_t from, int times, std::uint64_t period_ms);
  // Back to what the marks were when `kept` was taken, in the run's past: what came after is
  // forgotten.
  void cut_back(const Kept& kept);

  // Builds the chapter of each mark kept as it comes, in the captions' language `language`, for
  // a host that lists them; without this none is built.
  void keep_chapters(std::string_view language);
  // The chapters from now on in `language`: those kept are built again, once.
  void set_language(std::string_view language);
  // The chapters of the marks kept, each with its pass and what the picture shows from then on;
  // the passes repeated as one chapter that says so (Chapter::Kind::kRepeat).
  const std::vector<Chapter>& chapters() const { return chapters_; }
  // The chapters of `more`: marks that follow those kept (found by a look ahead).
  std::vector<Chapter> chapters_after(const std::vector<Mark>& more) const;

 private:
  // The marks kept, as stretches of the run: marks taken as they came (marks_[first, end),
  // once), or those of a pass and its steps that the run repeats (marks_[first, end) again,
  // `times` times, the t-th t * `period_ms` later and t passes on). It exists so that a day of
  // repeating passes, 140,000 marks, costs a stretch, and is found by arithmetic.
  struct Stretch {
    std::size_t begin;  // the index of its first mark among all the run's
    std::size_t first;  // its marks in marks_
    std::size_t end;
    std::uint64_t first_time;  // 0 for marks as taken, 1 for a repeat
    std::uint64_t times;
    std::uint64_t period_ms;
    std::size_t size() const { return (end - first) * times; }
  };

  // The `index`-th mark of the run.
  Mark mark_at(std::size_t index) const;
  // How many of the run's marks began before `ms`.
  std::size_t count_before(std::uint64_t ms) const;
  // Takes a mark as it came.
  void append(const Mark& mark);
  // Keeps the first `kept` marks of the run.
  void cut_marks(std::size_t kept);
  // Makes the captions that name the chapters begin the running demonstration afresh.
  void restart_chapter_captions();
  // Builds the chapters of the running demonstration's marks again.
  void rebuild_chapters();
  static Chapter chapter_of(Captions& captions, const Mark& mark);
  // How many marks a chapter of chapters_ stands for.
  static std::size_t marks_standing_for(const Chapter& chapter);
  // The chapter that stands for the chapters of a repeat's marks.
  Chapter repeat_chapter(const Stretch& stretch) const;

  std::optional<Narration> demonstration_;  // of the running or last demonstration
  // The passes and steps kept so far, of every demonstration, in time order; those of the
  // running one from the demonstration_begin_-th on.
  std::vector<Stretch> stretches_;
  std::vector<Mark> marks_;  // those the stretches repeat or take once
  std::size_t demonstration_begin_ = 0;
  std::uint64_t demonstrations_ = 0;              // begun so far
  std::optional<std::uint64_t> last_pass_start_;  // of its passes kept
  bool in_pass_ = false;
  bool chapters_kept_ = false;
  std::string language_;
  Captions chapter_captions_;      // have taken the demonstration and every mark kept
  std::vector<Chapter> chapters_;  // of marks_, when chapters_kept_
};

// `chapters` one by one: each repeat as the chapters it stands for.
std::vector<Chapter> chapters_one_by_one(std::span<const Chapter> chapters);

}  // namespace platform
