#include "platform/run/run_marks.h"

#include <algorithm>

namespace platform {

bool RunMarks::take(const Narration& narration, std::uint64_t at_ms, bool keep) {
  if (narration.kind == Narration::Kind::kDemonstration) {
    demonstration_ = narration;
    marks_.clear();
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
  const auto after = std::partition_point(marks_.begin(), marks_.end(),
                                          [&](const Mark& mark) { return mark.at_ms < now_ms; });
  if (after == marks_.begin()) return std::nullopt;
  return std::prev(after)->at_ms;
}

std::optional<std::uint64_t> RunMarks::pass_before(std::uint64_t ms) const {
  auto mark = std::partition_point(marks_.begin(), marks_.end(),
                                   [&](const Mark& kept) { return kept.at_ms < ms; });
  while (mark != marks_.begin()) {
    --mark;
    if (mark->narration.kind == Narration::Kind::kPass) return mark->at_ms;
  }
  return std::nullopt;
}

void RunMarks::keep_chapters(std::string_view language) {
  chapters_kept_ = true;
  set_language(language);
}

void RunMarks::set_language(std::string_view language) {
  language_ = std::string(language);
  if (!chapters_kept_) return;
  restart_chapter_captions();
  chapters_.clear();
  if (!demonstration_) return;
  for (const Mark& mark : marks_)
    chapters_.push_back(chapter_of(chapter_captions_, mark));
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
