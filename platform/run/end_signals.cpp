#include "platform/run/end_signals.h"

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
  guard_.emplace({SIGINT, SIGTERM}, note_end_signal);
}

EndSignals::~EndSignals() {
  guard_.reset();
  --g_live_guards;
}

int requested_end_signal() {
  return g_end_signal;
}

}  // namespace platform
