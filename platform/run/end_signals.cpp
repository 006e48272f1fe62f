#include "platform/run/end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

// Atomic, not only volatile: the handler may run on any thread while the runs of a comparison
// read it on theirs. A lock-free atomic is safe in a signal handler.
std::atomic<int> g_end_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free);
int g_live_guards = 0;  // EndSignals alive now: the runner's around a session's own
// The pipe that an end signal writes a byte to, so that a host's wait can wake for it.
int g_wake[2] = {-1, -1};

void note_end_signal(int signal) {
  g_end_signal = signal;
  if (g_wake[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
    errno = saved;
  }
}

sigset_t end_signal_set() {
  sigset_t ends;
  sigemptyset(&ends);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&ends, signal);
  return ends;
}

// Makes the pipe once; forgets the bytes of signals that came before.
void open_wake_pipe() {
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
    return;
  }
  char drained[64];
  while (::read(g_wake[0], drained, sizeof drained) > 0) {
  }
}

}  // namespace

EndSignals::EndSignals() {
  // A new run forgets what ended an earlier one, but not a signal that came since the
  // outermost guard was set up.
  if (g_live_guards++ == 0) {
    g_end_signal = 0;
    open_wake_pipe();
  }
  // Without SA_RESTART (signal_guard.h), so that an open or a write that blocks returns with
  // EINTR.
  guard_.emplace({SIGINT, SIGTERM, SIGHUP}, note_end_signal);
}

EndSignals::~EndSignals() {
  guard_.reset();
  // The signal asked the run that the outermost guard covered to end; what runs after it (a
  // test, another run in one process) starts with none.
  if (--g_live_guards == 0) g_end_signal = 0;
}

int requested_end_signal() {
  return g_end_signal;
}

int end_signal_wake_fd() {
  return g_wake[0];
}

int wait_unless_ending(int fd, short events, int timeout_ms) {
  const sigset_t ends = end_signal_set();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &ends, &before);
  sigset_t during = before;
  if (g_live_guards > 0) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
      sigdelset(&during, signal);
  }
  int result = -1;
  errno = EINTR;
  if (g_end_signal == 0) {
    pollfd wanted{fd, events, 0};
    const timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
    result = ::ppoll(&wanted, fd < 0 ? 0 : 1, timeout_ms < 0 ? nullptr : &limit, &during);
  }
  const int saved = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = saved;
  return result;
}

void block_end_signals() {
  const sigset_t ends = end_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &ends, nullptr);
}

}  // namespace platform
