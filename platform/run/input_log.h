#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/key_queue.h"

namespace platform {

// The keys that people typed and that reached the program, each with when it came: its program
// time and the number of the program's wait (delay, getch, kbhit, line input; the first is 0)
// it came in. Scripted keys are not in it: the script presses them again by itself. With the
// script, the log decides every frame of a run, so a fresh program given both goes through the
// same frames at the same times. A key costs one entry of a few bytes.
class InputLog {
 public:
  struct Entry {
    std::uint64_t time_ms;
    std::uint64_t wait;
    std::uint8_t code;
  };

  void add(std::uint64_t time_ms, std::uint64_t wait, std::uint8_t code) {
    entries_.push_back({time_ms, wait, code});
  }
  // Forgets the keys that came after program time `ms`: a run that goes back there has a new
  // future.
  void forget_after(std::uint64_t ms) {
    std::erase_if(entries_, [ms](const Entry& entry) { return entry.time_ms > ms; });
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Presses a log's keys again in a fresh run: each in the wait it came in, once program time has
// reached its time there, and at once in any later wait.
class LoggedKeyPlayer {
 public:
  LoggedKeyPlayer() = default;
  explicit LoggedKeyPlayer(std::vector<InputLog::Entry> entries) : entries_(std::move(entries)) {}

  // Pushes every key due in wait number `wait` at `now_ms` into `keys`.
  void press_due(std::uint64_t wait, std::uint64_t now_ms, KeyQueue& keys) {
    for (; next_ < entries_.size(); ++next_) {
      const InputLog::Entry& entry = entries_[next_];
      if (entry.wait > wait || (entry.wait == wait && entry.time_ms > now_ms)) break;
      keys.push(entry.code);
    }
  }
  // The program time of the next key due in wait number `wait`, if any.
  std::optional<std::uint64_t> next_time(std::uint64_t wait) const {
    if (next_ == entries_.size() || entries_[next_].wait > wait) return std::nullopt;
    return entries_[next_].time_ms;
  }
  bool done() const { return next_ == entries_.size(); }
  // The program time of the next key to press, in whatever wait.
  std::optional<std::uint64_t> next_any_time() const {
    if (next_ == entries_.size()) return std::nullopt;
    return entries_[next_].time_ms;
  }
  // How many keys it pressed; a player that takes a run up from a checkpoint goes on from there
  // (skip_to).
  std::size_t pressed() const { return next_; }
  void skip_to(std::size_t pressed) { next_ = std::min(pressed, entries_.size()); }

 private:
  std::vector<InputLog::Entry> entries_;
  std::size_t next_ = 0;
};

}  // namespace platform
