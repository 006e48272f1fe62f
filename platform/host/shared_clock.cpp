#include "platform/host/shared_clock.h"

#include <thread>

#include "platform/run/virtual_host.h"

namespace platform {
namespace {

// Thrown from a lane's sleep when the driver gives up the run (what it does with a move of the
// clock failed): the lane's session ends as on any throw, and its thread with it.
struct ClockGivenUp {};

}  // namespace

// A headless host whose sleep hands the shared clock back until the clock reaches the time
// slept for; its own clock then stands there, as a headless host's does.
class SharedClock::LaneHost : public VirtualHost {
 public:
  LaneHost(SharedClock& clock, int lane) : clock_(clock), lane_(lane) {}

  void sleep_until(std::optional<std::uint64_t> clock_ms) override {
    if (!clock_ms) return;  // as a headless host: nothing is due, the run stops
    clock_.sleep_lane(lane_, *clock_ms);
    VirtualHost::sleep_until(clock_ms);
  }

 private:
  SharedClock& clock_;
  int lane_;
};

SharedClock::SharedClock(int lanes) : lanes_(static_cast<std::size_t>(lanes)) {
  for (int lane = 0; lane < lanes; ++lane)
    lanes_[static_cast<std::size_t>(lane)].host = std::make_unique<LaneHost>(*this, lane);
}

SharedClock::~SharedClock() = default;

Host& SharedClock::host(int lane) {
  return *lanes_.at(static_cast<std::size_t>(lane)).host;
}

void SharedClock::run(
    const std::function<void(int lane)>& lane_body,
    const std::function<void(std::uint64_t from_ms, std::uint64_t to_ms)>& advanced) {
  const auto lane_main = [&](int lane) {
    Lane& self = lanes_[static_cast<std::size_t>(lane)];
    bool given_up = false;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return self.state == State::kRunning; });
      given_up = given_up_;
    }
    try {
      if (!given_up) lane_body(lane);
    } catch (const ClockGivenUp&) {
    } catch (...) {
      self.failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    self.state = State::kEnded;
    changed_.notify_all();
  };
  std::vector<std::jthread> threads;
  std::exception_ptr driver_failure;
  try {
    for (int lane = 0; lane < lanes(); ++lane)
      threads.emplace_back(lane_main, lane);
    drive(advanced);
  } catch (...) {
    driver_failure = std::current_exception();
  }
  give_up();
  threads.clear();  // joins them
  if (driver_failure) std::rethrow_exception(driver_failure);
  for (const Lane& lane : lanes_)
    if (lane.failure) std::rethrow_exception(lane.failure);
}

void SharedClock::drive(
    const std::function<void(std::uint64_t from_ms, std::uint64_t to_ms)>& advanced) {
  std::unique_lock lock(mutex_);
  while (true) {
    if (const auto lane = due_lane()) {
      run_lane(lock, *lane);
      continue;
    }
    const auto next = next_wake_ms();
    if (!next) return;
    const std::uint64_t from = now_ms_;
    now_ms_ = *next;
    lock.unlock();
    advanced(from, *next);
    lock.lock();
  }
}

void SharedClock::give_up() {
  const std::lock_guard lock(mutex_);
  given_up_ = true;
  for (Lane& lane : lanes_) {
    if (lane.state == State::kWaiting) lane.state = State::kRunning;
  }
  changed_.notify_all();
}

void SharedClock::sleep_lane(int lane, std::uint64_t wake_ms) {
  Lane& self = lanes_[static_cast<std::size_t>(lane)];
  std::unique_lock lock(mutex_);
  self.wake_ms = wake_ms;
  self.state = State::kWaiting;
  changed_.notify_all();
  changed_.wait(lock, [&] { return self.state == State::kRunning; });
  if (given_up_) throw ClockGivenUp{};
}

void SharedClock::run_lane(std::unique_lock<std::mutex>& lock, int lane) {
  Lane& chosen = lanes_[static_cast<std::size_t>(lane)];
  chosen.state = State::kRunning;
  changed_.notify_all();
  changed_.wait(lock, [&] { return chosen.state != State::kRunning; });
}

std::optional<int> SharedClock::due_lane() const {
  for (int lane = 0; lane < lanes(); ++lane) {
    const Lane& candidate = lanes_[static_cast<std::size_t>(lane)];
    if (candidate.state == State::kWaiting && candidate.wake_ms <= now_ms_) return lane;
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
