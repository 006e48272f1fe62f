#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/run/host.h"

namespace platform {

// A host without a window, on a virtual clock that moves only when the timeline sleeps, so a
// pause takes no real time; its only keys are the scripted ones. The headless host, and the
// host of a run replayed aside to look ahead or back.
class VirtualHost : public Host {
 public:
  // Always has a display: the framebuffer is all there is to draw on.
  bool open_display() override { return true; }
  std::uint64_t clock_ms() override { return clock_ms_; }
  bool is_live() const override { return false; }
  void present(const Framebuffer& /*screen*/, const Region& /*changed*/) override {}
  void collect(HostInput& /*input*/) override {}
  // Moves the clock to `clock_ms`. The timeline never sleeps a host that is not live without a
  // time: with nothing due, its run has stopped.
  void sleep_until(std::optional<std::uint64_t> clock_ms) override {
    if (clock_ms) clock_ms_ = std::max(clock_ms_, *clock_ms);
  }

 private:
  std::uint64_t clock_ms_ = 0;
};

}  // namespace platform
