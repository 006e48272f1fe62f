#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/key_queue.h"
#include "platform/run/checkpoint.h"
#include "platform/run/input_log.h"
#include "platform/run/key_script.h"
#include "platform/run/run_marks.h"
#include "platform/run/scripted_key_player.h"

namespace platform {

// The state of going back in one place: what decides every frame of a run (the script and the
// log of typed keys), the places to go to (the marks) and the states kept on the way
// (checkpoints), the program time a replay goes to, and the keys a fresh program is given on its
// way there. Going back to a time replays the run with a fresh program from the last checkpoint
// before it (or from the start of the run); the session only swaps the machine.
class Replay {
 public:
  // `typed`: keys of an earlier run to press again (a run replayed aside); `start_at_ms`: a
  // replay that runs at once, to open there.
  // `resume_from`: a checkpoint of another run (with the same script and `typed`) that this one
  // takes up (a run replayed aside from there); it must outlive this.
  Replay(std::vector<ScriptedKeys> script, std::vector<InputLog::Entry> typed,
         std::optional<std::uint64_t> start_at_ms, const Checkpoint* resume_from = nullptr);

  // True while a fresh program replays the run on its way back; still true after a run that
  // ended before it got there.
  bool replaying() const { return target_.has_value(); }
  std::optional<std::uint64_t> target_ms() const { return target_; }

  // A fresh program is about to replay the run to `to_ms`: the keys typed, the marks and the
  // checkpoints after it are forgotten (the run has a new future from there), and the run is
  // replayed from the last checkpoint at or before `from_ms` (at most `to_ms`), which it returns,
  // or from the start (nullptr), the keys pressed again from there.
  const Checkpoint* begin(std::uint64_t to_ms, std::uint64_t from_ms);
  // The checkpoint that this run took up when it began (the constructor's), if any.
  const Checkpoint* resumed_from() const { return resumed_from_; }

  // Whether a checkpoint at `at_ms` would be kept; only a run that goes back keeps them.
  bool wants_checkpoint(std::uint64_t at_ms) const { return checkpoints_.wants(at_ms); }
  // Keeps `checkpoint` with the state of the keys and the marks at this moment.
  void keep(Checkpoint checkpoint);
  const Checkpoints& checkpoints() const { return checkpoints_; }

  RunMarks& marks() { return marks_; }
  const RunMarks& marks() const { return marks_; }
  // The replay has got to its time, which it returns: the run goes on live from there.
  std::uint64_t land();

  // A typed key reached the program at `time_ms`, in its wait number `wait`.
  void typed(std::uint64_t time_ms, std::uint64_t wait, std::uint8_t code) {
    log_.add(time_ms, wait, code);
  }
  // Presses the typed keys being replayed that are due in wait `wait` at `now_ms`.
  void press_typed_due(std::uint64_t wait, std::uint64_t now_ms, KeyQueue& keys) {
    typed_keys_.press_due(wait, now_ms, keys);
  }
  // Presses the scripted keys due at `now_ms`.
  void press_scripted_due(std::uint64_t now_ms, KeyQueue& keys) { script_.press_due(now_ms, keys); }
  // The program time of the next key due, scripted or replayed, in wait `wait`.
  std::optional<std::uint64_t> next_key_ms(std::uint64_t wait) const;
  // The program time of the next key to press, scripted or replayed, in whatever wait.
  std::optional<std::uint64_t> next_any_key_ms() const;
  // How many keys were pressed so far, of the script and of the typed ones replayed.
  std::size_t keys_pressed() const { return script_.pressed() + typed_keys_.pressed(); }
  // The time of the script's last key; 0 without one.
  std::uint64_t last_script_ms() const { return script_.last_time(); }

  const InputLog& log() const { return log_; }
  const std::vector<ScriptedKeys>& script() const { return script_plan_; }

 private:
  const std::vector<ScriptedKeys> script_plan_;
  ScriptedKeyPlayer script_;
  InputLog log_;
  LoggedKeyPlayer typed_keys_;           // the log's keys, pressed again on the way back
  std::optional<std::uint64_t> target_;  // replaying to this program time
  RunMarks marks_;
  Checkpoints checkpoints_;
  const Checkpoint* resumed_from_;
};

}  // namespace platform
