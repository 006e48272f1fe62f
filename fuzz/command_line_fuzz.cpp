// The whole command line on arbitrary argument vectors: the input split at NUL bytes. What the
// parser accepts is consistent; the output check looks at the file system without writing;
// and a valid headless run plays the program on its keys, its time capped and no file written.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/app/command_line.h"
#include "platform/app/output_check.h"
#include "platform/app/output_list.h"
#include "platform/host/headless_host.h"
#include "platform/run/captions.h"
#include "platform/run/session.h"
#include "src/driver/driver.h"

namespace {

// Program time a fuzzed run may take: a low-flow pass and a little more.
constexpr std::uint64_t kLongestRunMs = 25000;

std::vector<std::string> arguments_of(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  return arguments;
}

void check_keys(const std::vector<platform::ScriptedKeys>& groups) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    FUZZ_CHECK(!groups[i].codes.empty());
    if (i > 0) FUZZ_CHECK(groups[i - 1].time_ms < groups[i].time_ms);
  }
}

void check_accepted(const platform::CommandLine& command) {
  FUZZ_CHECK(command.speed >= 0.25 && command.speed <= 16);
  FUZZ_CHECK(command.scale >= 0 && command.scale <= 16);
  FUZZ_CHECK(command.headless || !command.until_ms);
  const auto languages = platform::caption_languages();
  FUZZ_CHECK(!command.language ||
             std::any_of(languages.begin(), languages.end(),
                         [&](const auto& language) { return language.code == *command.language; }));
  for (const platform::OutputRequest& request : command.outputs) {
    const platform::OutputKind* kind = platform::output_kind(request.option);
    FUZZ_CHECK(kind != nullptr);
    FUZZ_CHECK(command.headless || !kind->traits.headless_only);
    if (request.option == "--snapshot") FUZZ_CHECK(!request.path.empty());
  }
  check_keys(command.keys);
  if (const auto problem = platform::check_outputs(command)) {
    FUZZ_CHECK(!problem->message.empty());
  }
}

// Plays the program headless on the command's keys, without its outputs.
void run_headless(const platform::CommandLine& command) {
  platform::HeadlessHost host;
  platform::NoTerminal terminal;
  const std::uint64_t until_ms = std::min(command.until_ms.value_or(kLongestRunMs), kLongestRunMs);
  platform::Session session(host, {command.keys, until_ms, command.speed}, terminal);
  const int status = session.run([] { canal::main(); });
  const platform::RunStop& stop = session.timeline().stop();
  // Reaching the time asked for is what was asked; running out of keys is a stop.
  if (stop.reason == platform::RunStop::Reason::kUntil) FUZZ_CHECK(status == 0);
  if (stop.reason == platform::RunStop::Reason::kScriptEnded) FUZZ_CHECK(status == 3);
  FUZZ_CHECK(status == 0 || status == 3);
  FUZZ_CHECK(stop.at_ms <= until_ms);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = arguments_of(data, size);
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const auto parsed = platform::parse_command_line(views);
  if (const auto* error = std::get_if<platform::CommandLineError>(&parsed)) {
    FUZZ_CHECK(!error->message.empty());
    return 0;
  }
  const auto& command = std::get<platform::CommandLine>(parsed);
  // --help and --version end the reading: what came before them is not checked as a run's.
  if (command.action != platform::CommandLine::Action::kRun) return 0;
  check_accepted(command);
  if (command.action == platform::CommandLine::Action::kRun && command.headless) {
    run_headless(command);
  }
  return 0;
}
