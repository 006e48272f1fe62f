/*
 * Runs a thread that polls the wake descriptor and a stop pipe, turning the former's readiness
 * into SDL events until the destructor writes to the pipe and joins.
 */
#include "platform/host/window_signal_waker.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {

SignalWaker::SignalWaker(int wake_fd, std::uint32_t event_type) : wake_fd_(wake_fd) {
  // No thread starts on failure, which the destructor recognises by joinable().
  if (wake_fd_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this, event_type] { watch(event_type); });
}

SignalWaker::~SignalWaker() {
  if (!thread_.joinable()) return;
  const char stop = 0;
  while (::write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(stop_[0]);
  ::close(stop_[1]);
}

void SignalWaker::watch(std::uint32_t event_type) {
  while (true) {
    std::array<pollfd, 2> fds{{{wake_fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stopping goes before a pending wake-up.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & (POLLERR | POLLNVAL)) return;
    char drained[64];
    // Empties the descriptor so that poll waits again; it must be non-blocking.
    while (::read(wake_fd_, drained, sizeof drained) > 0) {
    }
    SDL_Event event{};
    event.type = event_type;
    SDL_PushEvent(&event);
  }
}

}  // namespace platform
