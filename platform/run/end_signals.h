#pragma once

#include <optional>

#include "platform/run/signal_guard.h"

namespace platform {

// While one lives, SIGINT, SIGTERM and SIGHUP (a closed terminal) only note that the run has
// been asked to end; the timeline ends it at its next turn, so that every output is finished
// first. A blocked open or write returns with EINTR then. Restores the previous handlers when it
// goes. Guards may nest: the outermost one starts with no signal noted, and forgets the signal
// noted when it goes, so that nothing of one run is left in the process for the next.
class EndSignals {
 public:
  EndSignals();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  std::optional<SignalGuard> guard_;
};

// The signal that asked the run to end, 0 while none has and while no guard lives.
int requested_end_signal();

// A descriptor that turns readable when an end signal comes while a guard lives, so that a host
// can wake for it from a wait of its own; -1 before the first guard, or when it could not be
// made. Reading it empties it; the signal stays requested all the same.
int end_signal_wake_fd();

// Waits until `fd` is ready for `events` (poll's), or `timeout_ms` has passed (-1: no limit);
// with `fd` -1, only for the time. An end signal that has come, or comes meanwhile, ends the wait:
// the signals are held back from the check until the wait itself lets them in (ppoll), so that
// none can come between the two and leave the wait for ever. While a guard lives, the wait lets
// them in even when this thread holds them back. Returns 1 when ready, 0 when the time ran out,
// -1 with errno (EINTR for any signal; requested_end_signal() tells an end signal).
int wait_unless_ending(int fd, short events, int timeout_ms);

// Holds SIGINT, SIGTERM and SIGHUP back for the rest of the process: for a process whose run is
// over, so that a late signal does not end it with a status of its own.
void block_end_signals();

}  // namespace platform
