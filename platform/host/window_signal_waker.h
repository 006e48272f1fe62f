#pragma once

#include <cstdint>
#include <thread>

// The window's wake-up for end signals, on SDL: built into the window module.
namespace platform {

// Pushes an SDL event of `event_type` whenever `wake_fd` turns readable, so that an end signal
// wakes the window's wait for events, which waits on the display's connection alone. Does
// nothing for a `wake_fd` below 0.
class SignalWaker {
 public:
  SignalWaker(int wake_fd, std::uint32_t event_type);
  ~SignalWaker();
  SignalWaker(const SignalWaker&) = delete;
  SignalWaker& operator=(const SignalWaker&) = delete;

 private:
  void watch(std::uint32_t event_type);

  int wake_fd_;
  int stop_[2] = {-1, -1};  // the destructor writes to [1] to end the watch
  std::thread thread_;
};

}  // namespace platform
