#include "platform/run/run_marks.h"

#include <algorithm>

namespace platform {

bool RunMarks::take(const Narration& narration, std::uint64_t at_ms, bool keep) {
  if (narration.kind == Narration::Kind::kDemonstration) {
    demonstration_ = narration;
    demonstration_begin_ = marks_.size();
    ++demonstrations_;
    chapters_.clear();
    last_pass_start_.reset();
    restart_chapter_captions();
  }
  in_pass_ = is_mark(narration);
  if (!in_pass_ || !demonstration_ || !keep) return false;
  marks_.push_back({at_ms, narration});
  if (narration.kind == Narration::Kind::kPass) last_pass_start_ = at_ms;
  if (chapters_kept_) chapters_.push_back(chapter_of(chapter_captions_, marks_.back()));
  return true;
}

std::optional<std::uint64_t> RunMarks::before(std::uint64_t now_ms) const {
  const auto after = std::partition_point(demonstration_marks(), marks_.cend(),
                                          [&](const Mark& mark) { return mark.at_ms < now_ms; });
  if (after == demonstration_marks()) return std::nullopt;
  return std::prev(after)->at_ms;
}

std::optional<std::uint64_t> RunMarks::pass_before(std::uint64_t ms) const {
  auto mark = std::partition_point(demonstration_marks(), marks_.cend(),
                                   [&](const Mark& kept) { return kept.at_ms < ms; });
  while (mark != demonstration_marks()) {
    --mark;
    if (mark->narration.kind == Narration::Kind::kPass) return mark->at_ms;
  }
  return std::nullopt;
}

void RunMarks::repeat(std::size_t from, int times, std::uint64_t period_ms) {
  const std::size_t to = marks_.size();
  marks_.reserve(to + (to - from) * static_cast<std::size_t>(times));
  for (int time = 1; time <= times; ++time) {
    for (std::size_t i = from; i < to; ++i) {
      Mark mark = marks_[i];
      mark.at_ms += period_ms * static_cast<std::uint64_t>(time);
      if (mark.narration.kind == Narration::Kind::kPass) {
        mark.narration.pass += time;
        last_pass_start_ = mark.at_ms;
      }
      marks_.push_back(mark);
      if (chapters_kept_) chapters_.push_back(chapter_of(chapter_captions_, marks_.back()));
    }
  }
}

RunMarks::Kept RunMarks::kept() const {
  Kept kept{.marks = marks_.size(),
            .demonstration_begin = demonstration_begin_,
            .demonstrations = demonstrations_,
            .demonstration = demonstration_,
            .last_pass_start = last_pass_start_,
            .in_pass = in_pass_,
            .chapters = chapters_.size()};
  if (chapters_kept_) kept.chapter_captions = chapter_captions_;
  return kept;
}

void RunMarks::cut_back(const Kept& kept) {
  marks_.resize(std::min(marks_.size(), kept.marks));
  demonstration_begin_ = kept.demonstration_begin;
  demonstration_ = kept.demonstration;
  last_pass_start_ = kept.last_pass_start;
  in_pass_ = kept.in_pass;
  // The chapters kept then are the first of those now, in the language of now (a change of
  // language built them all again), unless another demonstration began since.
  const bool same_chapters =
      kept.demonstrations == demonstrations_ && kept.chapters <= chapters_.size();
  demonstrations_ = kept.demonstrations;
  if (!chapters_kept_) return;
  if (!same_chapters) {
    rebuild_chapters();
    return;
  }
  chapters_.resize(kept.chapters);
  chapter_captions_ = kept.chapter_captions;
  chapter_captions_.set_language(language_);
}

void RunMarks::keep_chapters(std::string_view language) {
  chapters_kept_ = true;
  set_language(language);
}

void RunMarks::set_language(std::string_view language) {
  language_ = std::string(language);
  if (chapters_kept_) rebuild_chapters();
}

void RunMarks::rebuild_chapters() {
  restart_chapter_captions();
  chapters_.clear();
  if (!demonstration_) return;
  for (auto mark = demonstration_marks(); mark != marks_.cend(); ++mark)
    chapters_.push_back(chapter_of(chapter_captions_, *mark));
}

std::vector<Chapter> RunMarks::chapters_after(const std::vector<Mark>& more) const {
  std::vector<Chapter> chapters;
  if (!demonstration_) return chapters;
  Captions captions = chapter_captions_;
  for (const Mark& mark : more)
    chapters.push_back(chapter_of(captions, mark));
  return chapters;
}

void RunMarks::restart_chapter_captions() {
  if (!chapters_kept_) return;
  chapter_captions_ = Captions();
  chapter_captions_.set_language(language_);
  if (demonstration_) chapter_captions_.take(*demonstration_);
}

Chapter RunMarks::chapter_of(Captions& captions, const Mark& mark) {
  captions.take(mark.narration);
  const bool pass = mark.narration.kind == Narration::Kind::kPass;
  return {mark.at_ms, pass ? Chapter::Kind::kPass : Chapter::Kind::kStep, captions.pass(),
          captions.moment_text()};
}

}  // namespace platform
