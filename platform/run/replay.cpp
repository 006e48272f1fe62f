/*
 * Decides which keys a replay presses and from which checkpoint it starts. begin() cuts the log,
 * marks and checkpoints to the target and sets both key players to the checkpoint's counts; land()
 * ends the replay and leaves the log as the record of typed keys.
 */
#include "platform/run/replay.h"

#include <algorithm>
#include <utility>

namespace platform {

Replay::Replay(std::vector<ScriptedKeys> script, std::vector<InputLog::Entry> typed,
               std::optional<std::uint64_t> start_at_ms, const Checkpoint* resume_from)
    : script_plan_(std::move(script)),
      script_(script_plan_),
      typed_keys_(std::move(typed)),
      target_(start_at_ms),
      resumed_from_(resume_from) {
  if (!resume_from) return;
  script_.skip_to(resume_from->scripted_pressed);
  typed_keys_.skip_to(resume_from->typed_pressed);
}

const Checkpoint* Replay::begin(std::uint64_t to_ms, std::uint64_t from_ms) {
  // Cut before the player is built from its entries, or keys typed after the target would be
  // pressed again.
  log_.forget_after(to_ms);
  checkpoints_.forget_after(to_ms);
  typed_keys_ = LoggedKeyPlayer(log_.entries());
  script_ = ScriptedKeyPlayer(script_plan_);
  target_ = to_ms;
  const Checkpoint* from = checkpoints_.last_at_or_before(std::min(from_ms, to_ms));
  // Marks go back to the checkpoint, not to the target, as the replayed program narrates those
  // between again.
  marks_.cut_back(from ? from->marks : RunMarks::Kept{});
  if (!from) return nullptr;
  script_.skip_to(from->scripted_pressed);
  typed_keys_.skip_to(from->typed_pressed);
  return from;
}

void Replay::keep(Checkpoint checkpoint) {
  checkpoint.scripted_pressed = script_.pressed();
  // In a live run the typed keys are counted by the log, since land() leaves the player empty.
  checkpoint.typed_pressed = replaying() ? typed_keys_.pressed() : log_.entries().size();
  checkpoint.marks = marks_.kept();
  checkpoints_.add(std::move(checkpoint));
}

std::uint64_t Replay::land() {
  // Needs a target: call it only while replaying() is true.
  const std::uint64_t to_ms = *target_;
  target_.reset();
  typed_keys_ = LoggedKeyPlayer();
  return to_ms;
}

std::optional<std::uint64_t> Replay::next_any_key_ms() const {
  const auto scripted = script_.next_time();
  const auto typed = typed_keys_.next_any_time();
  if (!scripted) return typed;
  if (!typed) return scripted;
  return std::min(*scripted, *typed);
}

std::optional<std::uint64_t> Replay::next_key_ms(std::uint64_t wait) const {
  const auto scripted = script_.next_time();
  const auto typed = typed_keys_.next_time(wait);
  if (!scripted) return typed;
  if (!typed) return scripted;
  return std::min(*scripted, *typed);
}

}  // namespace platform
