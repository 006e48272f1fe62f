#pragma once

#include <cstdint>

#include "platform/run/host.h"

namespace platform {

// A host without a window, on a virtual clock that moves only when the timeline sleeps, so a
// pause takes no real time; its only keys are the scripted ones.
class HeadlessHost : public Host {
 public:
  bool open_display() override;
  std::uint64_t clock_ms() override { return clock_ms_; }
  bool is_live() const override { return false; }
  void present(const Framebuffer& /*screen*/, const Region& /*changed*/) override {}
  void collect(HostInput& /*input*/) override {}
  // Moves the clock to `clock_ms`. The timeline never sleeps a host that is not live without a
  // time: with nothing due, its run has stopped.
  void sleep_until(std::optional<std::uint64_t> clock_ms) override;

  // For tests: every open_display from the `call`-th on (counting from 1) finds no display.
  void fail_display_from_call(int call) { fail_display_from_call_ = call; }
  int display_calls() const { return display_calls_; }

 private:
  std::uint64_t clock_ms_ = 0;
  int fail_display_from_call_ = 0;
  int display_calls_ = 0;
};

}  // namespace platform
