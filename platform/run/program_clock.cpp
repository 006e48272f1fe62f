/*
 * Works out program time from an anchor pair and a speed, capped by an optional hold. Changes of
 * pause or speed first move the anchor to the present, so the time already run keeps its old rate.
 */
#include "platform/run/program_clock.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::uint64_t ProgramClock::at(std::uint64_t clock) const {
  if (paused_) return anchor_ms_;
  const std::uint64_t ms = running(clock);
  return held_ms_ ? std::min(ms, *held_ms_) : ms;
}

std::uint64_t ProgramClock::running(std::uint64_t clock) const {
  if (paused_) return anchor_ms_;
  const std::uint64_t elapsed = clock > anchor_clock_ ? clock - anchor_clock_ : 0;
  if (speed_ == 1.0) return anchor_ms_ + elapsed;
  return anchor_ms_ + static_cast<std::uint64_t>(static_cast<double>(elapsed) * speed_);
}

std::uint64_t ProgramClock::clock_for(std::uint64_t ms, std::uint64_t clock) const {
  if (paused_ || ms <= running(clock)) return clock;
  // Cannot wrap: ms is past running(), which is never below the anchor.
  const std::uint64_t ahead = ms - anchor_ms_;
  if (speed_ == 1.0) return anchor_clock_ + ahead;
  // Rounded up so the time is really reached: 100 ms at speed 3 needs 34, as 33 gives only 99.
  return anchor_clock_ + static_cast<std::uint64_t>(std::ceil(static_cast<double>(ahead) / speed_));
}

void ProgramClock::set(std::uint64_t ms, std::uint64_t clock) {
  anchor_ms_ = ms;
  anchor_clock_ = clock;
  // A hold left behind the new time would pull at() back.
  if (held_ms_ && *held_ms_ < ms) held_ms_.reset();
}

void ProgramClock::set_paused(bool paused, std::uint64_t clock) {
  set(at(clock), clock);
  paused_ = paused;
}

void ProgramClock::set_speed(double speed, std::uint64_t clock) {
  set(at(clock), clock);
  speed_ = speed;
}

void ProgramClock::hold(std::uint64_t ms, std::uint64_t clock) {
  if (!paused_ && running(clock) > ms + kMostLateMs) set(ms, clock);
  held_ms_ = ms;
}

void ProgramClock::release(std::uint64_t clock) {
  if (!paused_ && held_ms_ && running(clock) > *held_ms_) set(*held_ms_, clock);
  held_ms_.reset();
}

void ProgramClock::drop_stall(std::uint64_t clock) {
  if (!paused_ && held_ms_ && running(clock) > *held_ms_ + kMostLateMs) set(*held_ms_, clock);
}

void ProgramClock::polled(std::uint64_t clock) {
  // No new anchor here, so time jumps: held at 1000 with 1101 running, at() now gives 1101.
  if (held_ms_ && running(clock) > *held_ms_ + kMostLateMs) held_ms_.reset();
}

}  // namespace platform
