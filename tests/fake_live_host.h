#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/run/host.h"

namespace canal_test {

// A live host whose clock moves only when the timeline sleeps, with requests and keys that
// arrive at chosen clock times. Remembers what was presented and indicated, and every sleep.
class FakeLiveHost : public platform::Host {
 public:
  bool open_display() override { return true; }
  std::uint64_t clock_ms() override { return clock_; }
  bool is_live() const override { return true; }
  void present(const platform::Framebuffer& screen, const platform::Region& changed) override {
    const platform::Rect first = changed.rects().front();
    presents.push_back({clock_, changed, screen.at(first.left, first.top)});
  }
  void collect(platform::HostInput& input) override {
    for (auto it = arrivals_.begin(); it != arrivals_.end() && it->first <= clock_;) {
      for (const auto& event : it->second) {
        if (event.is_key()) {
          input.key(event.code);
        } else {
          input.control(*event.control);
        }
      }
      it = arrivals_.erase(it);
    }
  }
  // Jumps to the requested time, or to the next arrival when that comes first. A sleep without
  // end with nothing to arrive would never wake: the test fails.
  void sleep_until(std::optional<std::uint64_t> clock) override {
    sleeps.push_back({clock_, clock});
    const bool arrival_ahead = !arrivals_.empty() && arrivals_.begin()->first > clock_;
    if (!clock && !arrival_ahead) {
      ADD_FAILURE() << "the host sleeps without end at " << clock_ << " with nothing to arrive";
      throw std::logic_error("sleeps for ever");
    }
    std::uint64_t target = std::max(clock.value_or(UINT64_MAX), clock_);
    if (arrival_ahead) target = std::min(target, arrivals_.begin()->first);
    clock_ = target;
  }
  void indicate(const platform::Indication& indication) override {
    indications.push_back(indication);
  }

  void key_at(std::uint64_t clock, std::uint8_t code) {
    arrivals_[clock].push_back({code, std::nullopt});
  }
  void control_at(std::uint64_t clock, platform::HostControl control) {
    arrivals_[clock].push_back({0, std::move(control)});
  }

  struct Present {
    std::uint64_t clock;
    platform::Region changed;
    std::uint8_t first_pixel;  // of the first rectangle
  };
  std::vector<Present> presents;
  std::vector<platform::Indication> indications;
  struct Sleep {
    std::uint64_t from;                  // the clock when the sleep began
    std::optional<std::uint64_t> until;  // what it was asked to sleep until
  };
  std::vector<Sleep> sleeps;

  // Moves the clock on, as time passes outside a sleep (the program draws, the host stalls).
  void advance_to(std::uint64_t clock) { clock_ = std::max(clock_, clock); }

 private:
  std::uint64_t clock_ = 0;
  std::map<std::uint64_t, std::vector<platform::HostInput::Event>> arrivals_;
};

}  // namespace canal_test
