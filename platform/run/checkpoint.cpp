/*
 * Holds checkpoints in one time-ordered vector, which the search and the spacing checks rely on;
 * adding appends, then drops or thins older ones, so pointers from a lookup last only until the
 * next change.
 */
#include "platform/run/checkpoint.h"

#include <algorithm>

namespace platform {

bool Checkpoints::wants(std::uint64_t at_ms) const {
  return kept_.empty() || at_ms >= kept_.back().at_ms + kSpacingMs;
}

bool Checkpoints::add(Checkpoint checkpoint) {
  if (!wants(checkpoint.at_ms)) return false;
  kept_.push_back(std::move(checkpoint));
  // The one that has just left the recent few stays only at the spacing of the older ones.
  if (kept_.size() > kRecent + 1) {
    // With ten kept, this is index 1, and the eight after it are the recent ones.
    const std::size_t left = kept_.size() - kRecent - 1;
    if (left > 0 && kept_[left].at_ms < kept_[left - 1].at_ms + spacing_ms_)
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(left));
  }
  // One doubling may not suffice: checkpoints 30 s apart all survive 10 s and 20 s, and thin only
  // at 40 s.
  while (kept_.size() > kMost) {
    spacing_ms_ *= 2;
    thin();
  }
  return true;
}

void Checkpoints::thin() {
  const std::size_t recent_from = kept_.size() - kRecent;
  std::size_t to = 1;
  for (std::size_t from = 1; from < kept_.size(); ++from) {
    // Measured from the last survivor, not the neighbour: at 10 s, times 0, 5 and 10 s keep 0 and
    // 10.
    if (from < recent_from && kept_[from].at_ms < kept_[to - 1].at_ms + spacing_ms_) continue;
    if (to != from) kept_[to] = std::move(kept_[from]);
    ++to;
  }
  kept_.resize(to);
}

const Checkpoint* Checkpoints::last_at_or_before(std::uint64_t ms) const {
  const auto after =
      std::upper_bound(kept_.begin(), kept_.end(), ms,
                       [](std::uint64_t t, const Checkpoint& c) { return t < c.at_ms; });
  return after == kept_.begin() ? nullptr : &*std::prev(after);
}

// The widened spacing stays as it is.
void Checkpoints::forget_after(std::uint64_t ms) {
  std::erase_if(kept_, [ms](const Checkpoint& checkpoint) { return checkpoint.at_ms > ms; });
}

}  // namespace platform
