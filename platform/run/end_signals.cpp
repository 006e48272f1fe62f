#include "platform/run/end_signals.h"

namespace platform {
namespace {

volatile std::sig_atomic_t g_end_signal = 0;

void note_end_signal(int signal) {
  g_end_signal = signal;
}

}  // namespace

EndSignals::EndSignals() {
  g_end_signal = 0;
  struct sigaction action {};
  action.sa_handler = note_end_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_int_);
  sigaction(SIGTERM, &action, &previous_term_);
}

EndSignals::~EndSignals() {
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
}

int requested_end_signal() {
  return g_end_signal;
}

void request_end(int signal) {
  g_end_signal = signal;
}

}  // namespace platform
