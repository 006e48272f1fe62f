// End signals in the browser build: a page has no signals to end it, and its host wakes through
// the page itself (web_host.cpp), so no guard notes anything and no descriptor, pipe or poll is
// linked in. The same contracts as end_signals.cpp, for a process that never receives one.
#include <cerrno>

#include "platform/run/end_signals.h"

namespace platform {

EndSignals::EndSignals() = default;

EndSignals::~EndSignals() = default;

int requested_end_signal() {
  return 0;
}

int end_signal_wake_fd() {
  return -1;
}

// Nothing can be waited for on a page without handing the turn back to it: a host that asks
// is told that the wait was interrupted.
int wait_unless_ending(int /*fd*/, short /*events*/, int /*timeout_ms*/) {
  errno = EINTR;
  return -1;
}

void block_end_signals() {}

}  // namespace platform
