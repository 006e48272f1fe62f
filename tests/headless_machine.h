#pragma once

// The one headless harness of the tests and the benchmarks: the program, or a part of it, on a
// virtual clock with scripted keys. Free of any test framework.
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/run/key_script.h"
#include "platform/run/session.h"
#include "platform/run/stream_terminal.h"
#include "src/driver/driver.h"

namespace canal_test {

// One low-flow pass: Enter at the title, flow 20, then a key after the pass.
inline constexpr std::string_view kLowFlowPass = "\\r20\\r{wait 100}x";

// The keys of a key script; a bad script throws std::invalid_argument that names its fault.
inline std::vector<platform::ScriptedKeys> keys_from(std::string_view script) {
  auto parsed = platform::parse_key_script(script);
  if (const auto* error = std::get_if<platform::KeyScriptError>(&parsed)) {
    throw std::invalid_argument("bad key script at " + std::to_string(error->position) + ": " +
                                error->message);
  }
  return std::get<std::vector<platform::ScriptedKeys>>(std::move(parsed));
}

// A headless host whose display can be refused, as a run finds when there is none or it is lost.
class TestHost : public platform::HeadlessHost {
 public:
  bool open_display() override {
    ++display_calls_;
    return fail_display_from_call_ == 0 || display_calls_ < fail_display_from_call_;
  }
  // Every open_display from the `call`-th on (counting from 1) finds no display.
  void fail_display_from_call(int call) { fail_display_from_call_ = call; }
  int display_calls() const { return display_calls_; }

 private:
  int fail_display_from_call_ = 0;
  int display_calls_ = 0;
};

// A headless session installed as the current machine for its lifetime: scripted keys, a
// virtual clock, and the terminal captured in strings.
class HeadlessMachine {
 public:
  explicit HeadlessMachine(std::string_view key_script = "",
                           std::optional<std::uint64_t> until_ms = std::nullopt,
                           std::string terminal_input = "")
      : terminal_in(std::move(terminal_input)),
        terminal_(terminal_out, terminal_in),
        session(host, {keys_from(key_script), until_ms}, terminal_),
        machine(session.machine()),
        scope_(machine) {}
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  // Runs the whole program to its end, the observers finished, and returns its exit status.
  int run_program() { return session.run(canal::main); }

  platform::Timeline& timeline() { return session.timeline(); }
  const platform::Timeline& timeline() const { return session.timeline(); }

  TestHost host;
  std::ostringstream terminal_out;
  std::istringstream terminal_in;

 private:
  platform::StreamTerminal terminal_;

 public:
  platform::Session session;
  platform::Machine& machine;

 private:
  platform::MachineScope scope_;
};

}  // namespace canal_test
