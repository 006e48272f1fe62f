#pragma once

#include <csignal>
#include <initializer_list>
#include <vector>

namespace platform {

// While one lives, `signals` go to `handler` (a function, or SIG_IGN); when it goes, each does
// again what it did before.
class SignalGuard {
 public:
  SignalGuard(std::initializer_list<int> signals, void (*handler)(int));
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct Previous {
    int signal;
    struct sigaction action;
  };
  std::vector<Previous> previous_;
};

}  // namespace platform
