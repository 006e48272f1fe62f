#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

#include "platform/run/screen_observer.h"

namespace platform {

// Shows on one terminal line how far program time has come towards the limit, at most ten
// times a second, and clears the line at the end.
class ProgressLine : public ScreenObserver {
 public:
  ProgressLine(std::uint64_t limit_ms, std::ostream& err) : limit_ms_(limit_ms), err_(err) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;

 private:
  std::uint64_t limit_ms_;
  std::ostream& err_;
  std::chrono::steady_clock::time_point last_shown_{};
};

}  // namespace platform
