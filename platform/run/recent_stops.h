#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/framebuffer.h"

namespace platform {

// The last places a step can stop at, found as the run goes: where each frame that stands
// program time begins (the screen differs from the one before when program time moves on) and
// where each pass begins. It exists so that a step back knows where the frame before begins
// without replaying the run aside. It watches from a pass start on (or from the start), so that
// a replay on its way back compares screens only over the passes a step back may reach, and
// keeps only the last few places.
class RecentStops {
 public:
  // Watches from the start of the run.
  RecentStops() : RecentStops(0) {}
  // Watches from the pass that begins at `from_ms` (0: from the start of the run).
  explicit RecentStops(std::uint64_t from_ms);

  // Where it watches from: the pass start it was given, or 0.
  std::uint64_t watched_from() const { return from_ms_; }
  // A pass begins at program time `at_ms`.
  void pass(std::uint64_t at_ms);
  // Program time has reached `now_ms` with `screen` drawn.
  void advance(std::uint64_t now_ms, const Framebuffer& screen);
  // The stop before the one where the run stands at `now_ms` with `screen`; nothing when it is
  // not among the last few watched (a step back then looks for it otherwise).
  std::optional<std::uint64_t> before_the_one_at(std::uint64_t now_ms, const Framebuffer& screen);

 private:
  // True when `screen` differs from the frame standing.
  bool differs(const Framebuffer& screen) const;
  void add(std::uint64_t at_ms);

  void keep_standing(const Framebuffer& screen);

  static constexpr std::size_t kKept = 8;
  std::uint64_t from_ms_;
  bool watching_;
  std::uint64_t told_ms_ = 0;   // program time reached so far
  bool frame_seen_ = false;     // a frame stands (standing_)
  bool take_standing_ = false;  // the next advance keeps the frame of a pass start, no stop
  std::unique_ptr<Framebuffer> standing_;
  std::uint64_t standing_revision_ = 0;
  std::vector<std::uint64_t> stops_;  // the last few, in time order
};

}  // namespace platform
