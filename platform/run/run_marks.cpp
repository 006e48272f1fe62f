/*
 * Stores a run's marks so that repeated passes cost no space: marks_ holds them as taken, and each
 * entry of stretches_ maps a range of run indexes to a block of marks_, played once or many times
 * with a shift in time and pass number. take() and repeat() add at the end, mark_at() and
 * count_before() translate indexes and times, and cut_back() returns to what kept() noted. When
 * chapters are kept, chapters_ covers the running demonstration's marks in step with them, and
 * chapter_captions_ carries the caption state from one chapter to the next.
 */
#include "platform/run/run_marks.h"

#include <algorithm>

namespace platform {

bool RunMarks::take(const Narration& narration, std::uint64_t at_ms, bool keep) {
  if (narration.kind == Narration::Kind::kDemonstration) {
    demonstration_ = narration;
    // Marks of earlier demonstrations stay stored; lookups stop at this index instead.
    demonstration_begin_ = count();
    ++demonstrations_;
    chapters_.clear();
    last_pass_start_.reset();
    // Comes after demonstration_ is set, because the fresh captions take that narration first.
    restart_chapter_captions();
  }
  // Updated even when the mark itself is not kept.
  in_pass_ = is_mark(narration);
  if (!in_pass_ || !demonstration_ || !keep) return false;
  append({at_ms, narration});
  if (chapters_kept_) chapters_.push_back(chapter_of(chapter_captions_, {at_ms, narration}));
  return true;
}

void RunMarks::append(const Mark& mark) {
  // Only a plain stretch that ends where marks_ ends can grow; after a repeat a new one must
  // begin.
  if (!stretches_.empty() && stretches_.back().times == 1 && stretches_.back().first_time == 0 &&
      stretches_.back().end == marks_.size()) {
    ++stretches_.back().end;
  } else {
    // In order: first run index, the block's first and end positions in marks_, number of its
    // first time, times, period.
    stretches_.push_back({count(), marks_.size(), marks_.size() + 1, 0, 1, 0});
  }
  marks_.push_back(mark);
  if (mark.narration.kind == Narration::Kind::kPass) last_pass_start_ = mark.at_ms;
}

std::size_t RunMarks::count() const {
  return stretches_.empty() ? 0 : stretches_.back().begin + stretches_.back().size();
}

// Needs index < count(). The first stretch begins at 0, so there is one at or before any such
// index.
RunMarks::Mark RunMarks::mark_at(std::size_t index) const {
  const auto stretch = std::prev(std::partition_point(
      stretches_.begin(), stretches_.end(), [&](const Stretch& s) { return s.begin <= index; }));
  const std::size_t length = stretch->end - stretch->first;
  const std::size_t within = index - stretch->begin;
  // In a repeat that begins at index 6 with 3 marks, first_time 1 and period 9000, index 13 is 7
  // within: time 1 + 7 / 3 = 3 and block mark 7 % 3 = 1, so 27000 ms and 3 passes are added.
  const std::uint64_t time = stretch->first_time + within / length;
  Mark mark = marks_[stretch->first + within % length];
  mark.at_ms += time * stretch->period_ms;
  if (mark.narration.kind == Narration::Kind::kPass) mark.narration.pass += static_cast<int>(time);
  return mark;
}

// Counts marks strictly before `ms`: first the stretch is found, then the time within a repeat,
// then the mark within the block.
std::size_t RunMarks::count_before(std::uint64_t ms) const {
  const auto first_at = [&](const Stretch& s) {
    return marks_[s.first].at_ms + s.first_time * s.period_ms;
  };
  const auto after = std::partition_point(stretches_.begin(), stretches_.end(),
                                          [&](const Stretch& s) { return first_at(s) < ms; });
  if (after == stretches_.begin()) return 0;
  const Stretch& s = *std::prev(after);
  // The last of its times that begins before `ms`, then its marks before it.
  std::uint64_t time = 0;
  if (s.period_ms > 0) {
    const std::uint64_t since = ms - first_at(s);
    // A time that begins exactly at `ms` does not count: with period 1000, since = 1000 gives time
    // 0 and 1001 gives time 1. since is at least 1 here, so the last subtraction cannot wrap; the
    // minimum covers an `ms` after the last time.
    time = std::min(s.times - 1, (since + s.period_ms - 1) / s.period_ms - 1);
  }
  const std::uint64_t shift = (s.first_time + time) * s.period_ms;
  const auto block = marks_.begin() + static_cast<std::ptrdiff_t>(s.first);
  const auto in_time =
      std::partition_point(block, marks_.begin() + static_cast<std::ptrdiff_t>(s.end),
                           [&](const Mark& mark) { return mark.at_ms + shift < ms; });
  // The marks of the whole times before this one, plus those of this one that come before `ms`.
  return s.begin + time * (s.end - s.first) + static_cast<std::size_t>(in_time - block);
}

std::optional<std::uint64_t> RunMarks::before(std::uint64_t now_ms) const {
  const std::size_t before = count_before(now_ms);
  // A mark of an earlier demonstration is no place to go back to.
  if (before <= demonstration_begin_) return std::nullopt;
  return mark_at(before - 1).at_ms;
}

std::optional<std::uint64_t> RunMarks::pass_before(std::uint64_t ms) const {
  for (std::size_t index = count_before(ms); index > demonstration_begin_;) {
    const Mark mark = mark_at(--index);
    if (mark.narration.kind == Narration::Kind::kPass) return mark.at_ms;
  }
  return std::nullopt;
}

std::vector<RunMarks::Mark> RunMarks::marks() const {
  std::vector<Mark> marks;
  for (std::size_t index = demonstration_begin_; index < count(); ++index)
    marks.push_back(mark_at(index));
  return marks;
}

// Adds the marks from `from` to the end `times` more times, each a period later, without taking
// any narration.
void RunMarks::repeat(std::size_t from, int times, std::uint64_t period_ms) {
  const std::size_t to = count();
  if (times <= 0 || from >= to) return;
  const Stretch& last = stretches_.back();
  // A repeat stretch needs its block in one piece in marks_ with unshifted times, so it must lie
  // wholly in a last stretch that is plain.
  if (last.first_time != 0 || from < last.begin) {
    // Marks that are not those taken last as they came: made one by one.
    for (int time = 1; time <= times; ++time)
      for (std::size_t index = from; index < to; ++index) {
        Mark mark = mark_at(index);
        mark.at_ms += period_ms * static_cast<std::uint64_t>(time);
        if (mark.narration.kind == Narration::Kind::kPass) mark.narration.pass += time;
        append(mark);
      }
  } else {
    // With a plain stretch of 9 marks from index 0, from = 6 and times = 4 give indexes 9 to 20,
    // all read from marks_ 6 to 8. first_time is 1 because the original block is time 0.
    stretches_.push_back({to, last.first + (from - last.begin), last.end, 1,
                          static_cast<std::uint64_t>(times), period_ms});
    // The last pass start moves only if it lies in the repeated block; append() does this for
    // marks made one by one.
    if (last_pass_start_ && *last_pass_start_ >= mark_at(from).at_ms)
      *last_pass_start_ += period_ms * static_cast<std::uint64_t>(times);
  }
  if (!chapters_kept_) return;
  if (stretches_.back().first_time == 0) {
    // Made one by one above.
    for (std::size_t index = to; index < count(); ++index)
      chapters_.push_back(chapter_of(chapter_captions_, mark_at(index)));
    return;
  }
  chapters_.push_back(repeat_chapter(stretches_.back()));
  // The captions move on as if the passes had been played, so the next chapter's text carries on
  // from the right pass.
  chapter_captions_ =
      chapter_captions_.shifted(times, period_ms * static_cast<std::uint64_t>(times));
}

std::size_t RunMarks::marks_standing_for(const Chapter& chapter) {
  return chapter.kind == Chapter::Kind::kRepeat
             ? chapter.repeated * static_cast<std::size_t>(chapter.times)
             : 1;
}

Chapter RunMarks::repeat_chapter(const Stretch& stretch) const {
  // This is the first repetition, not the original block, which has chapters of its own.
  const Mark first = mark_at(stretch.begin);
  return {.at_ms = first.at_ms,
          .kind = Chapter::Kind::kRepeat,
          .pass = first.narration.pass,
          .caption = "",
          .repeated = stretch.end - stretch.first,
          .times = static_cast<int>(stretch.times),
          .period_ms = stretch.period_ms};
}

RunMarks::Kept RunMarks::kept() const {
  Kept kept{.marks = count(),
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
  // The chapters stand for the running demonstration's marks, a repeat for many: those kept
  // then are the first kept.chapters of now if these stand for as many marks as there were.
  std::size_t chapter_marks = count() - demonstration_begin_;
  // With 10 marks now, 4 chapters kept and one later repeat of 3 marks 2 times, 10 - 6 = 4 marks
  // remain for the kept chapters.
  for (std::size_t i = kept.chapters; i < chapters_.size(); ++i)
    chapter_marks -= marks_standing_for(chapters_[i]);
  // Must follow the count above, which needs the uncut marks, and precede the fields below, since
  // its append() may set last_pass_start_.
  cut_marks(kept.marks);
  demonstration_begin_ = kept.demonstration_begin;
  demonstration_ = kept.demonstration;
  last_pass_start_ = kept.last_pass_start;
  in_pass_ = kept.in_pass;
  // The chapters kept then are the first of those now, in the language of now (a change of
  // language built them all again), unless another demonstration began since.
  const bool same_chapters = kept.demonstrations == demonstrations_ &&
                             kept.chapters <= chapters_.size() &&
                             chapter_marks == kept.marks - kept.demonstration_begin;
  // Overwritten only after the comparison above has used the old number.
  demonstrations_ = kept.demonstrations;
  if (!chapters_kept_) return;
  if (!same_chapters) {
    rebuild_chapters();
    return;
  }
  chapters_.resize(kept.chapters);
  chapter_captions_ = kept.chapter_captions;
  // The kept captions may date from before a change of language.
  chapter_captions_.set_language(language_);
}

void RunMarks::cut_marks(std::size_t kept) {
  if (kept >= count()) return;
  // Whatever stretch remains last begins before `kept`, so at least one of its marks stays.
  while (!stretches_.empty() && stretches_.back().begin >= kept)
    stretches_.pop_back();
  std::vector<Mark> rest;  // of a repeat cut within one of its times
  if (!stretches_.empty()) {
    Stretch& last = stretches_.back();
    const std::size_t length = last.end - last.first;
    const std::size_t within = kept - last.begin;
    if (last.first_time == 0) {
      last.end = last.first + within;
    } else {
      // A repeat of 3 marks from index 9 cut to 14 keeps 5: one whole time, and indexes 12 and 13
      // as single marks. They are read while the stretch still stands, with times and pass numbers
      // already shifted.
      for (std::size_t index = kept - within % length; index < kept; ++index)
        rest.push_back(mark_at(index));
      last.times = within / length;
      if (last.times == 0) stretches_.pop_back();
    }
  }
  // A repeat shares its block with an earlier stretch, so marks_ shrinks only to the furthest end
  // still in use.
  std::size_t used = 0;
  for (const Stretch& stretch : stretches_)
    used = std::max(used, stretch.end);
  marks_.resize(used);
  for (const Mark& mark : rest)
    append(mark);
}

void RunMarks::keep_chapters(std::string_view language) {
  // Set first, as set_language() builds chapters only when they are kept.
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
  for (std::size_t index = demonstration_begin_; index < count();) {
    const Stretch& stretch = *std::prev(std::partition_point(
        stretches_.begin(), stretches_.end(), [&](const Stretch& s) { return s.begin <= index; }));
    // A repeat becomes one chapter and is stepped over whole; other marks get one each.
    if (stretch.first_time != 0 && index == stretch.begin) {
      chapters_.push_back(repeat_chapter(stretch));
      chapter_captions_ = chapter_captions_.shifted(static_cast<int>(stretch.times),
                                                    stretch.period_ms * stretch.times);
      index += stretch.size();
    } else {
      chapters_.push_back(chapter_of(chapter_captions_, mark_at(index)));
      ++index;
    }
  }
}

std::vector<Chapter> RunMarks::chapters_after(const std::vector<Mark>& more) const {
  std::vector<Chapter> chapters;
  if (!demonstration_) return chapters;
  // A copy, so that trying out later marks leaves the run's own caption state alone.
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
  // Taken first: the pass number and text read below are those after this narration.
  captions.take(mark.narration);
  const bool pass = mark.narration.kind == Narration::Kind::kPass;
  return {mark.at_ms, pass ? Chapter::Kind::kPass : Chapter::Kind::kStep, captions.pass(),
          captions.moment_text()};
}

std::vector<Chapter> chapters_one_by_one(std::span<const Chapter> chapters) {
  std::vector<Chapter> out;
  for (const Chapter& chapter : chapters) {
    if (chapter.kind != Chapter::Kind::kRepeat) {
      out.push_back(chapter);
      continue;
    }
    // The chapters to repeat are the last `repeated` already in out; the minimum keeps the start
    // from wrapping when fewer are there.
    const std::size_t block = out.size() - std::min(out.size(), chapter.repeated);
    const std::size_t block_end = out.size();
    for (int time = 1; time <= chapter.times; ++time)
      for (std::size_t i = block; i < block_end; ++i) {
        // Copied by index, since push_back may move the elements of out.
        Chapter again = out[i];
        again.at_ms += chapter.period_ms * static_cast<std::uint64_t>(time);
        again.pass += time;
        // At time 3 a pass 12 whose caption ends in 12 becomes pass 15 with a caption ending in
        // 15; a step keeps its caption.
        if (again.kind == Chapter::Kind::kPass) {
          // A pass's caption ends in its number.
          again.caption.erase(again.caption.find_last_not_of("0123456789") + 1);
          again.caption += std::to_string(again.pass);
        }
        out.push_back(std::move(again));
      }
  }
  return out;
}

}  // namespace platform
