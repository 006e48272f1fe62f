#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/run/host.h"

namespace platform {

// Several runs of the program on one virtual program clock: the hosts of a comparison, which
// shows two or three demonstrations side by side, each the exact run it would be alone.
//
// Each run (a lane) is a whole session with its own timeline and machine, on a thread of its
// own: the program is written as one loop that waits, so it needs a stack of its own to stand
// in a wait while another run goes on. Its host is a virtual one (virtual_host.h) whose clock is
// the shared one: a sleep hands the clock back and returns when the clock reaches the time
// slept for. Only one lane runs at a time, so the runs share nothing unguarded, and the order
// of what they do is fixed: at each program time the lanes run in their order, each until it
// sleeps past that time (or ends); then the clock moves to the earliest time a lane sleeps
// for, and only then. So every lane's timeline sees exactly the clock a headless run sees, and
// between two moves every lane stands still with its picture as it stands over that span of
// program time, which is when the comparison's own outputs look at them (`advanced`).
//
// Why so and not one run after another: the clock is one, and it moves only when the one who
// drives it (run) says, while every run stands at a wait. A window or a page can drive the
// same clock live: move it no faster than real time (sleeping until the real time of the next
// move), stop moving it to pause, move it to the next time any lane wants to step to its next
// frame, and go back by starting fresh lanes that run, unseen, to the time asked for.
class SharedClock {
 public:
  explicit SharedClock(int lanes);
  ~SharedClock();
  SharedClock(const SharedClock&) = delete;
  SharedClock& operator=(const SharedClock&) = delete;

  // The host of lane `lane` (0 first), to run its session on.
  Host& host(int lane);
  int lanes() const { return static_cast<int>(lanes_.size()); }

  // Runs `lane_body(i)` for every lane i, each on a thread of its own, as the class says, until
  // every body has returned. Each time the clock moves from `from_ms` to `to_ms`, with every
  // lane asleep (or ended), calls `advanced(from_ms, to_ms)` on the calling thread. What a body
  // throws is thrown from here, the first lane's first, once every lane has ended; a body must
  // therefore end by itself (a headless run always does: its script or its limit ends it).
  void run(const std::function<void(int lane)>& lane_body,
           const std::function<void(std::uint64_t from_ms, std::uint64_t to_ms)>& advanced);

 private:
  class LaneHost;
  enum class State { kWaiting, kRunning, kEnded };
  struct Lane {
    std::unique_ptr<LaneHost> host;
    State state = State::kWaiting;
    std::uint64_t wake_ms = 0;  // while waiting: the clock it sleeps until
    std::exception_ptr failure;
  };

  // Moves the clock and runs the lanes as the class says, until every lane has ended.
  void drive(const std::function<void(std::uint64_t from_ms, std::uint64_t to_ms)>& advanced);
  // Ends the run: every lane that waits throws out of its sleep, one not started never starts.
  void give_up();
  // On a lane's thread: gives the clock back, sleeping until `wake_ms`, and returns once the
  // lane runs again.
  void sleep_lane(int lane, std::uint64_t wake_ms);
  // On the driver's thread: runs `lane` until it sleeps or ends.
  void run_lane(std::unique_lock<std::mutex>& lock, int lane);
  // The first waiting lane due at the clock's time, or nothing.
  std::optional<int> due_lane() const;
  // The earliest time a waiting lane sleeps until, or nothing when every lane has ended.
  std::optional<std::uint64_t> next_wake_ms() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Lane> lanes_;
  std::uint64_t now_ms_ = 0;
  bool given_up_ = false;
};

}  // namespace platform
