#include "platform/run/end_signals.h"

#include <signal.h>

namespace platform {
namespace {

volatile std::sig_atomic_t g_end_signal = 0;
int g_live_guards = 0;  // EndSignals alive now: the runner's around a session's own

void note_end_signal(int signal) {
  g_end_signal = signal;
}

}  // namespace

EndSignals::EndSignals() {
  // A new run forgets what ended an earlier one, but not a signal that came since the
  // outermost guard was set up.
  if (g_live_guards++ == 0) g_end_signal = 0;
  // Without SA_RESTART (signal_guard.h), so that an open or a write that blocks returns with
  // EINTR.
  guard_.emplace({SIGINT, SIGTERM, SIGHUP}, note_end_signal);
}

EndSignals::~EndSignals() {
  guard_.reset();
  --g_live_guards;
}

int requested_end_signal() {
  return g_end_signal;
}

void block_end_signals() {
  sigset_t ends;
  sigemptyset(&ends);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&ends, signal);
  ::pthread_sigmask(SIG_BLOCK, &ends, nullptr);
}

}  // namespace platform
