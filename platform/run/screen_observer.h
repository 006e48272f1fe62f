#pragma once

#include <cstdint>

#include "platform/core/framebuffer.h"
#include "platform/run/narration.h"

namespace platform {

// Watches a run on its timeline, the same on every host. on_advance says that program time has
// moved from `from_ms` to `to_ms` while the screen stood as `screen` shows it: what the program
// drew at a time is on the screen from that time on. Calls come in time order, each starting
// where the one before ended. on_narration says what the program is about to do at `at_ms`.
// on_end comes once, last, on every way the run ends, with the last screen.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                          const Framebuffer& screen) = 0;
  virtual void on_narration(std::uint64_t at_ms, const Narration& narration) {
    (void)at_ms;
    (void)narration;
  }
  virtual void on_end(std::uint64_t end_ms, const Framebuffer& screen) = 0;
  // A timeline that watches frames (TimelineOptions::watch_frames) says that a new picture
  // stands from `start_ms`: the first, and each that differs from the one before when program
  // time moves on. These are the frames of a recording.
  virtual void on_frame(std::uint64_t start_ms) { (void)start_ms; }
};

}  // namespace platform
