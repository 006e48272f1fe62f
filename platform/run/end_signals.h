#pragma once

#include <optional>

#include "platform/run/signal_guard.h"

namespace platform {

// While one lives, SIGINT, SIGTERM and SIGHUP (a closed terminal) only note that the run has
// been asked to end; the timeline ends it at its next turn, so that every output is finished
// first. A blocked open or write returns with EINTR then. Restores the previous handlers when it
// goes. Guards may nest: the outermost one starts with no signal noted.
class EndSignals {
 public:
  EndSignals();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  std::optional<SignalGuard> guard_;
};

// The signal that asked the run to end, 0 while none has.
int requested_end_signal();

// A descriptor that turns readable when an end signal comes while a guard lives, so that a host
// can wake for it from a wait of its own; -1 before the first guard, or when it could not be
// made. Reading it empties it; the signal stays requested all the same.
int end_signal_wake_fd();

// Holds SIGINT, SIGTERM and SIGHUP back for the rest of the process: for a process whose run is
// over, so that a late signal does not end it with a status of its own.
void block_end_signals();

}  // namespace platform
