#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "platform/host/headless_host.h"
#include "platform/machine.h"

namespace canal_test {

inline std::vector<platform::ScriptedKeys> keys_from(std::string_view script) {
  auto parsed = platform::parse_key_script(script);
  if (auto* error = std::get_if<platform::KeyScriptError>(&parsed)) {
    ADD_FAILURE() << "bad key script at " << error->position << ": " << error->message;
    return {};
  }
  return std::get<std::vector<platform::ScriptedKeys>>(parsed);
}

// A headless machine installed for the lifetime of one test: scripted keys, a virtual clock,
// and the terminal captured in strings.
class TestMachine {
 public:
  explicit TestMachine(std::string_view key_script = "",
                       std::optional<std::uint64_t> until_ms = std::nullopt,
                       std::string terminal_input = "")
      : host(keys_from(key_script), until_ms),
        terminal_in(std::move(terminal_input)),
        machine(host, terminal_out, terminal_in),
        scope_(machine) {}

  // Runs `body` on this machine. Returns the exit status when it ended the program
  // (platform::exit or a stop of the headless run), nothing when it returned.
  std::optional<int> run(const std::function<void()>& body) {
    return platform::exit_status_of(body);
  }

  // Starts graphics as the program does, for tests of single operations.
  void start_graphics();

  std::uint8_t pixel(int x, int y) const { return machine.screen.at(x, y); }
  std::uint64_t now_ms() { return host.now_ms(); }
  std::string terminal() const { return terminal_out.str(); }

  platform::HeadlessHost host;
  std::ostringstream terminal_out;
  std::istringstream terminal_in;
  platform::Machine machine;

 private:
  platform::MachineScope scope_;
};

}  // namespace canal_test

#include "platform/graphics/graphics.h"

inline void canal_test::TestMachine::start_graphics() {
  std::int16_t driver = platform::kDetect;
  std::int16_t mode = 0;
  platform::initgraph(&driver, &mode, "");
}
