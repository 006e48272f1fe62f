// A signal guard sets what its signals do while it lives and puts back what they did before,
// nested or not.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/run/end_signals.h"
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
  g_noted = 0;  // as a repeated run of this test finds it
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

// How a child process that gets `signal` before it exits with 7 ends: its wait status.
int wait_status_of_child(int signal, bool blocked) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (blocked) platform::block_end_signals();
    ::kill(::getpid(), signal);
    ::_exit(7);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A process whose run is over keeps its own status, whatever end signal comes as it exits.
TEST(EndSignals, ABlockedEndSignalLeavesTheExitStatusAsItIs) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const int held = wait_status_of_child(signal, true);
    EXPECT_TRUE(WIFEXITED(held) && WEXITSTATUS(held) == 7) << "signal " << signal;
    const int delivered = wait_status_of_child(signal, false);
    EXPECT_TRUE(WIFSIGNALED(delivered) && WTERMSIG(delivered) == signal) << "signal " << signal;
  }
}

}  // namespace
