#include "platform/run/run_marks.h"

#include "platform/run/captions.h"

namespace platform {

bool RunMarks::take(const Narration& narration, std::uint64_t at_ms, bool keep) {
  if (narration.kind == Narration::Kind::kDemonstration) {
    demonstration_ = narration;
    marks_.clear();
  }
  in_pass_ = is_mark(narration);
  if (!in_pass_ || !demonstration_ || !keep) return false;
  marks_.push_back({at_ms, narration});
  return true;
}

std::optional<std::uint64_t> RunMarks::before(std::uint64_t now_ms) const {
  std::optional<std::uint64_t> found;
  for (const Mark& mark : marks_) {
    if (mark.at_ms < now_ms) found = mark.at_ms;
  }
  return found;
}

std::optional<std::uint64_t> RunMarks::pass_start() const {
  if (!in_pass_) return std::nullopt;
  std::optional<std::uint64_t> found;
  for (const Mark& mark : marks_) {
    if (mark.narration.kind == Narration::Kind::kPass) found = mark.at_ms;
  }
  return found;
}

std::optional<std::uint64_t> RunMarks::demonstration_start() const {
  if (!pass_start()) return std::nullopt;
  return marks_.front().at_ms;
}

std::vector<Chapter> RunMarks::chapters_of(const std::vector<Mark>& marks,
                                           std::string_view language) const {
  std::vector<Chapter> chapters;
  if (!demonstration_) return chapters;
  Captions captions;
  captions.set_language(language);
  captions.take(*demonstration_);
  for (const Mark& mark : marks) {
    captions.take(mark.narration);
    const bool pass = mark.narration.kind == Narration::Kind::kPass;
    chapters.push_back({mark.at_ms, pass ? Chapter::Kind::kPass : Chapter::Kind::kStep,
                        captions.pass(), captions.moment_text()});
  }
  return chapters;
}

}  // namespace platform
