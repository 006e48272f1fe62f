#include "platform/run/replay.h"

#include <algorithm>
#include <utility>

namespace platform {

Replay::Replay(std::vector<ScriptedKeys> script, std::vector<InputLog::Entry> typed,
               std::optional<std::uint64_t> start_at_ms)
    : script_plan_(std::move(script)),
      script_(script_plan_),
      typed_keys_(std::move(typed)),
      target_(start_at_ms) {}

void Replay::begin(std::uint64_t to_ms) {
  log_.forget_after(to_ms);
  typed_keys_ = LoggedKeyPlayer(log_.entries());
  script_ = ScriptedKeyPlayer(script_plan_);
  target_ = to_ms;
}

std::uint64_t Replay::land() {
  const std::uint64_t to_ms = *target_;
  target_.reset();
  typed_keys_ = LoggedKeyPlayer();
  return to_ms;
}

std::optional<std::uint64_t> Replay::next_key_ms(std::uint64_t wait) const {
  const auto scripted = script_.next_time();
  const auto typed = typed_keys_.next_time(wait);
  if (!scripted) return typed;
  if (!typed) return scripted;
  return std::min(*scripted, *typed);
}

}  // namespace platform
