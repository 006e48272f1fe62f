#pragma once

#include <cstdint>
#include <iosfwd>

#include "platform/run/screen_observer.h"

namespace platform {

// Writes the run's narrations as JSON Lines, one object a line, each with the program time
// "ms" and the "event": title, menu, prompt, demonstration (q, class), pass (n), step (step and
// gate or reach), and last an "end" with the run's exit status.
class TraceWriter : public ScreenObserver {
 public:
  explicit TraceWriter(std::ostream& out) : out_(out) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_narration(std::uint64_t at_ms, const Narration& narration) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;
  // The last line, once the run's status is known.
  void write_end(int status);

 private:
  std::ostream& out_;
  std::uint64_t end_ms_ = 0;
  bool ended_ = false;
};

}  // namespace platform
