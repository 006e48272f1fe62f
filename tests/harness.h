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
#include "platform/run/key_script.h"
#include "platform/run/session.h"

namespace canal_test {

inline std::vector<platform::ScriptedKeys> keys_from(std::string_view script) {
  auto parsed = platform::parse_key_script(script);
  if (auto* error = std::get_if<platform::KeyScriptError>(&parsed)) {
    ADD_FAILURE() << "bad key script at " << error->position << ": " << error->message;
    return {};
  }
  return std::get<std::vector<platform::ScriptedKeys>>(parsed);
}

// A headless session installed for the lifetime of one test: scripted keys, a virtual clock,
// and the terminal captured in strings.
class TestMachine {
 public:
  explicit TestMachine(std::string_view key_script = "",
                       std::optional<std::uint64_t> until_ms = std::nullopt,
                       std::string terminal_input = "")
      : terminal_in(std::move(terminal_input)),
        session_(host, {keys_from(key_script), until_ms}, terminal_out, terminal_in),
        machine(session_.machine()),
        scope_(machine) {}

  // Runs `body` on this machine. Returns the exit status when it ended the program
  // (platform::exit or a stop of the headless run), nothing when it returned.
  std::optional<int> run(const std::function<void()>& body) {
    return platform::exit_status_of(body);
  }

  // Starts graphics as the program does, for tests of single operations.
  void start_graphics();

  platform::Timeline& timeline() { return session_.timeline(); }
  // Tells the observers that the run has ended.
  void finish() { timeline().finish(machine.screen); }
  // Why the timeline stopped the run, e.g. "no key left in the script"; empty otherwise.
  std::string stop_reason() const { return session_.timeline().stop().text(); }

  std::uint8_t pixel(int x, int y) const { return machine.screen.at(x, y); }
  std::uint64_t now_ms() { return timeline().now_ms(); }
  std::string terminal() const { return terminal_out.str(); }

  // Counts the pixels of `colour` in the rectangle [x0, x1] x [y0, y1].
  int count(int x0, int y0, int x1, int y1, int colour) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x)
        n += machine.screen.at(x, y) == colour ? 1 : 0;
    }
    return n;
  }

  platform::HeadlessHost host;
  std::ostringstream terminal_out;
  std::istringstream terminal_in;

 private:
  platform::Session session_;

 public:
  platform::Machine& machine;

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
