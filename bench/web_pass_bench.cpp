// Low-flow passes of the demonstration on the headless host, built as WebAssembly as the page's
// program is (the same compiler and linker settings, Asyncify and exceptions) and run by
// Node.js: how fast the web build's code draws.
//
//   node canal_web_bench.js [PASSES]
//
// Prints the passes per second of real time; exit status 1 when a pass did not run to its end.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/host/headless_host.h"
#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "src/driver/driver.h"
#include "tests/headless_machine.h"

namespace {

// One pass as the page runs it: a terminal of nothing, so no C++ stream comes into the wasm.
int run_pass() {
  platform::HeadlessHost host;
  platform::NoTerminal terminal;
  platform::Session session(host, {canal_test::keys_from(canal_test::kLowFlowPass), std::nullopt},
                            terminal);
  platform::MachineScope scope(session.machine());
  return session.run(canal::main);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kStopped = 3;  // the headless run stopped: no key left in the script
  const int passes = argc > 1 ? std::atoi(argv[1]) : 200;
  if (passes < 1) {
    std::fprintf(stderr, "usage: canal_web_bench [PASSES]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) {
    if (run_pass() != kStopped) {
      std::fprintf(stderr, "pass %d did not run to the end of its key script\n", i + 1);
      return 1;
    }
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%d low-flow passes in %.0f ms: %.0f passes/s\n", passes, seconds.count() * 1000,
              passes / seconds.count());
  return 0;
}
