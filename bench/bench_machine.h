#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/host/headless_host.h"
#include "platform/run/session.h"
#include "platform/run/terminal.h"

namespace canal_bench {

// One low-flow pass: Enter at the title, flow 20, then a key after the pass.
inline constexpr std::string_view kLowFlowPass = "\\r20\\r{wait 100}x";

// A headless session on a virtual clock, its machine installed as the current one while it
// lives.
class BenchMachine {
 public:
  explicit BenchMachine(std::string_view key_script,
                        std::optional<std::uint64_t> until_ms = std::nullopt);

  // Runs the program to its end, observers finished, and returns its exit status.
  int run_program();

  platform::HeadlessHost host;
  platform::NoTerminal terminal;
  platform::Session session;
  platform::Machine& machine;

 private:
  platform::MachineScope scope_;
};

}  // namespace canal_bench
