// A signal guard sets what its signals do while it lives and puts back what they did before,
// nested or not.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/run/signal_guard.h"

namespace {

using platform::SignalGuard;

volatile std::sig_atomic_t g_noted = 0;

void note(int signal) {
  g_noted = signal;
}

// What `signal` does now.
void (*handler_of(int signal))(int) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

TEST(SignalGuard, SetsItsSignalsAndPutsBackWhatWasThereNestedOrNot) {
  ASSERT_EQ(handler_of(SIGUSR1), SIG_DFL);
  ASSERT_EQ(handler_of(SIGUSR2), SIG_DFL);
  {
    const SignalGuard outer({SIGUSR1, SIGUSR2}, note);
    EXPECT_EQ(handler_of(SIGUSR2), note);
    {
      const SignalGuard inner({SIGUSR1}, SIG_IGN);
      std::raise(SIGUSR1);
      EXPECT_EQ(g_noted, 0) << "ignored while the inner guard lives";
    }
    EXPECT_EQ(handler_of(SIGUSR1), note) << "the outer guard's handler is back";
    std::raise(SIGUSR1);
    EXPECT_EQ(g_noted, SIGUSR1);
  }
  EXPECT_EQ(handler_of(SIGUSR1), SIG_DFL);
  EXPECT_EQ(handler_of(SIGUSR2), SIG_DFL);
}

}  // namespace
