/*
 * Swaps in one handler for the listed signals, keeping the replaced actions for the destructor to
 * reinstall.
 */
#include "platform/run/signal_guard.h"

namespace platform {

SignalGuard::SignalGuard(std::initializer_list<int> signals, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int signal : signals) {
    // The entry must exist first: sigaction writes the old action into it.
    previous_.push_back({signal, {}});
    sigaction(signal, &action, &previous_.back().action);
  }
}

SignalGuard::~SignalGuard() {
  for (const Previous& previous : previous_)
    sigaction(previous.signal, &previous.action, nullptr);
}

}  // namespace platform
