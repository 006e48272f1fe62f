#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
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
// The lane that sleeps passes the clock on itself: it moves the clock when no lane is due, and
// wakes the next lane due, each lane waiting on a semaphore of its own; a lane that is due again
// at once goes on without waking anyone. So a move of the clock costs no thread switch, and a
// turn of a lane one at most (a notify of all waiters on one condition woke every thread for
// every turn, and an hour of three runs took seconds).
//
// Why so and not one run after another: the clock is one, and it moves only at one place
// (pass_clock), while every run stands at a wait. A window or a page can drive the same clock
// live there: move it no faster than real time (the host sleeping until the real time of the
// next move, with the clock handed to the window's thread for it), stop moving it to pause, move
// it to the next time any lane wants to step to its next frame, and go back by starting fresh
// lanes that run, unseen, to the time asked for.
class SharedClock {
 public:
  explicit SharedClock(int lanes);
  ~SharedClock();
  SharedClock(const SharedClock&) = delete;
  SharedClock& operator=(const SharedClock&) = delete;

  // The host of lane `lane` (0 first), to run its session on.
  Host& host(int lane);
  // Before run, and before the lane's session is made: lane `lane` takes up its run at program
  // time `ms` (a session that resumes a checkpoint of then), not at 0. Its host's clock reads
  // `ms` from the start, and the lane has its first turn when the clock reaches `ms`, so that
  // its picture stands as it was before `ms` until then.
  void start_lane_at(int lane, std::uint64_t ms);
  int lanes() const { return static_cast<int>(lanes_.size()); }

  // Runs `lane_body(i)` for every lane i, each on a thread of its own, as the class says, until
  // every body has returned. Each time the clock moves from `from_ms` to `to_ms`, with every
  // lane asleep (or ended), calls `advanced(from_ms, to_ms)`, on the thread of the lane that
  // moves it (one call at a time, with nothing else running). What a body or `advanced` throws
  // is thrown from here once every lane has ended (`advanced`'s first, then the first lane's);
  // a body must end by itself (a headless run always does: its script or its limit ends it).
  using Advanced = std::function<void(std::uint64_t from_ms, std::uint64_t to_ms)>;
  void run(const std::function<void(int lane)>& lane_body, const Advanced& advanced);

 private:
  class LaneHost;
  enum class State { kWaiting, kRunning, kEnded };
  struct Lane {
    std::unique_ptr<LaneHost> host;
    std::unique_ptr<std::binary_semaphore> turn;  // released when the lane is to run
    State state = State::kWaiting;
    std::uint64_t wake_ms = 0;  // while waiting: the clock it sleeps until
    std::exception_ptr failure;
  };

  // The thread of lane `lane`: waits for its first turn, runs the body, passes the clock on.
  void lane_main(int lane, const std::function<void(int lane)>& lane_body);
  // On a lane's thread: sleeps until `wake_ms`, passing the clock on; returns once the lane runs
  // again.
  void sleep_lane(int lane, std::uint64_t wake_ms);
  // The one who holds the clock stops (a lane sleeps or ends, or run starts): moves the clock,
  // telling `advanced`, as far as the next lane due, and marks that lane running. Returns it,
  // or nothing when every lane has ended.
  std::optional<int> pass_clock(std::unique_lock<std::mutex>& lock);
  // Gives the turn to lane `next`, or to the caller of run when every lane has ended (nothing).
  void hand_on(std::optional<int> next);
  // Ends the run for `failure`: from now every lane that waits is due, and throws out of its
  // sleep (one not started never starts).
  void give_up(std::exception_ptr failure);
  // The first waiting lane due at the clock's time, or nothing.
  std::optional<int> due_lane() const;
  // The earliest time a waiting lane sleeps until, or nothing when every lane has ended.
  std::optional<std::uint64_t> next_wake_ms() const;

  std::mutex mutex_;
  std::vector<Lane> lanes_;
  std::binary_semaphore all_ended_{0};
  const Advanced* advanced_ = nullptr;  // while run runs
  std::uint64_t now_ms_ = 0;
  bool given_up_ = false;
  std::exception_ptr move_failure_;  // what `advanced` threw
};

}  // namespace platform
