#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/run/host.h"

namespace canal_test {

// A live host whose clock moves only when the timeline sleeps, with requests and keys that
// arrive at chosen clock times. Remembers what was presented and indicated.
class FakeLiveHost : public platform::Host {
 public:
  bool open_display() override { return true; }
  std::uint64_t clock_ms() override { return clock_; }
  bool is_live() const override { return true; }
  void present(const platform::Framebuffer& screen, const platform::Rect& changed) override {
    presents.push_back({clock_, changed, screen.at(changed.left, changed.top)});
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
  // Jumps to the requested time, or to the next arrival when that comes first.
  void sleep_until(std::uint64_t clock) override {
    std::uint64_t target = std::max(clock, clock_);
    if (!arrivals_.empty() && arrivals_.begin()->first > clock_) {
      target = std::min(target, arrivals_.begin()->first);
    }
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
    platform::Rect changed;
    std::uint8_t first_pixel;
  };
  std::vector<Present> presents;
  std::vector<platform::Indication> indications;

 private:
  std::uint64_t clock_ = 0;
  std::map<std::uint64_t, std::vector<platform::HostInput::Event>> arrivals_;
};

}  // namespace canal_test
