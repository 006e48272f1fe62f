#include "platform/run/recent_stops.h"

#include <cstring>

namespace platform {

RecentStops::RecentStops(std::uint64_t from_ms)
    : from_ms_(from_ms), watching_(from_ms == 0), standing_(std::make_unique<Framebuffer>()) {}

void RecentStops::pass(std::uint64_t at_ms) {
  if (!watching_ && at_ms < from_ms_) return;
  if (!watching_) {
    // The frame standing from the pass start has the pass start for its stop.
    watching_ = true;
    take_standing_ = true;
  }
  add(at_ms);
}

void RecentStops::advance(std::uint64_t now_ms, const Framebuffer& screen) {
  if (now_ms <= told_ms_) return;
  if (take_standing_) {
    keep_standing(screen);
    take_standing_ = false;
  } else if (watching_ && (!frame_seen_ || differs(screen))) {
    // The screen drawn when program time last moved stands from then on.
    add(told_ms_);
    keep_standing(screen);
  }
  told_ms_ = now_ms;
}

std::optional<std::uint64_t> RecentStops::before_the_one_at(std::uint64_t now_ms,
                                                            const Framebuffer& screen) {
  // A frame drawn since program time last moved begins where it moved to.
  if (watching_ && frame_seen_ && !take_standing_ && told_ms_ <= now_ms && differs(screen)) {
    add(told_ms_);
    keep_standing(screen);
  }
  auto standing = stops_.end();
  while (standing != stops_.begin() && *std::prev(standing) > now_ms)
    --standing;
  if (standing - stops_.begin() < 2) return std::nullopt;
  return *(standing - 2);
}

void RecentStops::keep_standing(const Framebuffer& screen) {
  *standing_ = screen;
  standing_revision_ = screen.revision();
  frame_seen_ = true;
}

bool RecentStops::differs(const Framebuffer& screen) const {
  if (screen.revision() == standing_revision_) return false;
  return std::memcmp(screen.data(), standing_->data(), kScreenWidth * kScreenHeight) != 0;
}

void RecentStops::add(std::uint64_t at_ms) {
  if (!stops_.empty() && stops_.back() >= at_ms) return;
  stops_.push_back(at_ms);
  if (stops_.size() > kKept) stops_.erase(stops_.begin());
}

}  // namespace platform
