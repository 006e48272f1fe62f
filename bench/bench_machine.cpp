/*
 * Turns a key script into a headless session that runs the canal program; a script that does not
 * parse throws std::invalid_argument while the session is being built.
 */
#include "bench/bench_machine.h"

#include <stdexcept>
#include <string>
#include <variant>

#include "src/driver/driver.h"

namespace canal_bench {
namespace {

std::vector<platform::ScriptedKeys> keys_from(std::string_view script) {
  auto parsed = platform::parse_key_script(script);
  if (const auto* error = std::get_if<platform::KeyScriptError>(&parsed)) {
    throw std::invalid_argument("bad key script: " + error->message);
  }
  return std::get<std::vector<platform::ScriptedKeys>>(std::move(parsed));
}

}  // namespace

// Members initialise in the header's order, so machine is bound before scope_ takes it.
BenchMachine::BenchMachine(std::string_view key_script, std::optional<std::uint64_t> until_ms)
    : session(host, {keys_from(key_script), until_ms}, terminal),
      machine(session.machine()),
      scope_(machine) {}

int BenchMachine::run_program() {
  return session.run(canal::main);
}

}  // namespace canal_bench
