#include "platform/host/shared_clock.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/run/virtual_host.h"

namespace platform {
namespace {

// Thrown from a lane's sleep once the run is given up (a move of the clock failed, or a lane's
// thread could not be made): the lane's session ends as on any throw, and its thread with it.
struct ClockGivenUp {};

}  // namespace

// A headless host whose sleep hands the shared clock back until the clock reaches the time
// slept for; its own clock then stands there, as a headless host's does.
class SharedClock::LaneHost : public VirtualHost {
 public:
  LaneHost(SharedClock& clock, int lane) : clock_(clock), lane_(lane) {}

  void start_at(std::uint64_t ms) { start_ms_ = ms; }
  std::uint64_t clock_ms() override { return std::max(start_ms_, VirtualHost::clock_ms()); }

  void sleep_until(std::optional<std::uint64_t> clock_ms) override {
    if (!clock_ms) return;  // as a headless host: nothing is due, the run stops
    clock_.sleep_lane(lane_, *clock_ms);
    VirtualHost::sleep_until(clock_ms);
  }

 private:
  SharedClock& clock_;
  int lane_;
  std::uint64_t start_ms_ = 0;
};

SharedClock::SharedClock(int lanes) : lanes_(static_cast<std::size_t>(lanes)) {
  for (int lane = 0; lane < lanes; ++lane) {
    Lane& made = lanes_[static_cast<std::size_t>(lane)];
    made.host = std::make_unique<LaneHost>(*this, lane);
    made.turn = std::make_unique<std::binary_semaphore>(0);
  }
}

SharedClock::~SharedClock() = default;

void SharedClock::start_lane_at(int lane, std::uint64_t ms) {
  Lane& started = lanes_.at(static_cast<std::size_t>(lane));
  started.host->start_at(ms);
  started.wake_ms = ms;
}

Host& SharedClock::host(int lane) {
  return *lanes_.at(static_cast<std::size_t>(lane)).host;
}

void SharedClock::run(const std::function<void(int lane)>& lane_body, const Advanced& advanced) {
  advanced_ = &advanced;
  std::vector<std::jthread> threads;
  std::optional<int> first;
  {
    std::unique_lock lock(mutex_);
    try {
      for (int lane = 0; lane < lanes(); ++lane)
        threads.emplace_back([this, &lane_body](int own) { lane_main(own, lane_body); }, lane);
    } catch (...) {
      // The lanes without a thread never run; those made end without starting.
      for (std::size_t lane = threads.size(); lane < lanes_.size(); ++lane)
        lanes_[lane].state = State::kEnded;
      give_up(std::current_exception());
    }
    first = pass_clock(lock);
  }
  hand_on(first);
  all_ended_.acquire();
  threads.clear();  // joins them
  advanced_ = nullptr;
  if (move_failure_) std::rethrow_exception(move_failure_);
  for (const Lane& lane : lanes_)
    if (lane.failure) std::rethrow_exception(lane.failure);
}

void SharedClock::lane_main(int lane, const std::function<void(int lane)>& lane_body) {
  Lane& self = lanes_[static_cast<std::size_t>(lane)];
  self.turn->acquire();
  bool given_up = false;
  {
    const std::lock_guard lock(mutex_);
    given_up = given_up_;
  }
  try {
    if (!given_up) lane_body(lane);
  } catch (const ClockGivenUp&) {
  } catch (...) {
    self.failure = std::current_exception();
  }
  std::optional<int> next;
  {
    std::unique_lock lock(mutex_);
    self.state = State::kEnded;
    next = pass_clock(lock);
  }
  hand_on(next);
}

void SharedClock::sleep_lane(int lane, std::uint64_t wake_ms) {
  Lane& self = lanes_[static_cast<std::size_t>(lane)];
  std::optional<int> next;
  {
    std::unique_lock lock(mutex_);
    self.state = State::kWaiting;
    self.wake_ms = wake_ms;
    next = pass_clock(lock);
  }
  if (next != lane) {
    hand_on(next);
    self.turn->acquire();
  }
  const std::lock_guard lock(mutex_);
  if (given_up_) throw ClockGivenUp{};
}

std::optional<int> SharedClock::pass_clock(std::unique_lock<std::mutex>& lock) {
  while (true) {
    const std::optional<int> lane = due_lane();
    if (lane) {
      lanes_[static_cast<std::size_t>(*lane)].state = State::kRunning;
      return lane;
    }
    const std::optional<std::uint64_t> next = next_wake_ms();
    if (!next) return std::nullopt;  // every lane has ended
    const std::uint64_t from = std::exchange(now_ms_, *next);
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*advanced_)(from, *next);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) give_up(failure);
  }
}

void SharedClock::hand_on(std::optional<int> next) {
  if (next) {
    lanes_[static_cast<std::size_t>(*next)].turn->release();
  } else {
    all_ended_.release();
  }
}

void SharedClock::give_up(std::exception_ptr failure) {
  if (!move_failure_) move_failure_ = std::move(failure);
  given_up_ = true;
}

std::optional<int> SharedClock::due_lane() const {
  for (int lane = 0; lane < lanes(); ++lane) {
    const Lane& candidate = lanes_[static_cast<std::size_t>(lane)];
    // Once given up, every lane that waits is due, to end.
    const bool due = given_up_ || candidate.wake_ms <= now_ms_;
    if (candidate.state == State::kWaiting && due) return lane;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> SharedClock::next_wake_ms() const {
  std::optional<std::uint64_t> next;
  for (const Lane& lane : lanes_) {
    if (lane.state == State::kWaiting && (!next || lane.wake_ms < *next)) next = lane.wake_ms;
  }
  return next;
}

}  // namespace platform
