#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Program time, in milliseconds, against a host's clock, which every call passes in: it runs
// from an anchor at a speed, stands still while paused, and can be held at the time a wait is
// for. A live host wakes a little late, and the program takes real time to draw between its
// waits; none of that is program time: a held time stands until the next wait, and while the
// host stays within kMostLateMs of it the clock keeps its anchor, so that delay after delay stays
// on the schedule of the first. A host that wakes later than that for a held time (a stopped
// process, a suspended laptop, a busy machine) has stalled: the stall is not program time, and
// the clock goes on from the held time.
class ProgramClock {
 public:
  static constexpr std::uint64_t kMostLateMs = 100;

  explicit ProgramClock(double speed = 1.0) : speed_(speed) {}

  // Program time at host time `clock`.
  std::uint64_t at(std::uint64_t clock) const;
  // The host time at which program time reaches `ms` on the running clock, held or not:
  // `clock` when it has reached it already, or while paused.
  std::uint64_t clock_for(std::uint64_t ms, std::uint64_t clock) const;

  // Program time is `ms` at `clock`, and runs on from there.
  void set(std::uint64_t ms, std::uint64_t clock);
  void set_paused(bool paused, std::uint64_t clock);
  // Program time runs `speed` times as fast as the host's clock from `clock` on.
  void set_speed(double speed, std::uint64_t clock);

  // Program time goes no further than `ms` until the next hold or release, except when the
  // program polls (polled) more than kMostLateMs past it. A clock that is already more than
  // kMostLateMs past `ms` (the host woke that late for it) stalled: program time goes on from
  // `ms` at `clock`.
  void hold(std::uint64_t ms, std::uint64_t clock);
  // Program time runs with the clock again, on from where it stands at `clock`: the real time
  // since the hold (the program drawing) is none of the program's.
  void release(std::uint64_t clock);
  // A wait begins: when the clock has run more than kMostLateMs past the held time since the
  // last wait (the program drew that long, or the host stalled between waits), that was none of
  // the program's time, and program time goes on from the held time at `clock`.
  void drop_stall(std::uint64_t clock);
  // The program looks at the keyboard without waiting: once the clock has run more than
  // kMostLateMs past the held time, a program that polls in a loop sees time go on with it.
  void polled(std::uint64_t clock);

  bool paused() const { return paused_; }
  double speed() const { return speed_; }

 private:
  // Program time at `clock` on the clock as it runs from the anchor, held or not.
  std::uint64_t running(std::uint64_t clock) const;

  double speed_;
  bool paused_ = false;
  // While paused program time is anchor_ms_; else anchor_ms_ plus the scaled host time since
  // anchor_clock_, held as hold() says.
  std::uint64_t anchor_ms_ = 0;
  std::uint64_t anchor_clock_ = 0;
  std::optional<std::uint64_t> held_ms_;
};

}  // namespace platform
