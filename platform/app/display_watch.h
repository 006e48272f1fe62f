#pragma once

#include <cstdint>

#include "platform/run/host.h"

namespace platform {

// A host as it is, with a note of whether the run ever got a display: a run whose display was
// refused and never opened did not start, and its outputs are not written.
class DisplayWatch : public Host {
 public:
  explicit DisplayWatch(Host& host) : host_(host) {}

  // False only after the display was asked for and never opened.
  bool run_started() const { return opened_ || !refused_; }

  bool open_display() override {
    const bool opened = host_.open_display();
    (opened ? opened_ : refused_) = true;
    return opened;
  }
  std::uint64_t clock_ms() override { return host_.clock_ms(); }
  bool is_live() const override { return host_.is_live(); }
  void present(const Framebuffer& screen, const Region& changed) override {
    host_.present(screen, changed);
  }
  void collect(HostInput& input) override { host_.collect(input); }
  void sleep_until(std::optional<std::uint64_t> clock_ms) override { host_.sleep_until(clock_ms); }
  void indicate(const Indication& indication) override { host_.indicate(indication); }

 private:
  Host& host_;
  bool opened_ = false;
  bool refused_ = false;
};

}  // namespace platform
