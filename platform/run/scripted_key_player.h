#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/key_queue.h"
#include "platform/run/key_script.h"

namespace platform {

// Presses the keys of a script when program time reaches them.
class ScriptedKeyPlayer {
 public:
  explicit ScriptedKeyPlayer(std::vector<ScriptedKeys> script) : script_(std::move(script)) {}

  // Pushes every key due at `now_ms` into `keys`.
  void press_due(std::uint64_t now_ms, KeyQueue& keys) {
    for (; next_ < script_.size() && script_[next_].time_ms <= now_ms; ++next_) {
      for (const std::uint8_t code : script_[next_].codes)
        keys.push(code);
    }
  }

  // The time of the next key to press, if any is left.
  std::optional<std::uint64_t> next_time() const {
    if (next_ == script_.size()) return std::nullopt;
    return script_[next_].time_ms;
  }

  // How many of the script's entries were pressed; a player that takes a run up from a
  // checkpoint goes on from there (skip_to).
  std::size_t pressed() const { return next_; }
  void skip_to(std::size_t pressed) { next_ = std::min(pressed, script_.size()); }

  // The time of the script's last key, 0 for an empty script.
  std::uint64_t last_time() const { return script_.empty() ? 0 : script_.back().time_ms; }

 private:
  std::vector<ScriptedKeys> script_;
  std::size_t next_ = 0;
};

}  // namespace platform
