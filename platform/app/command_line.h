#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/run/key_script.h"

namespace platform {

// A picture to write during a headless run: at the first move of program time past `at_ms`,
// or of the last screen when `at_ms` is empty.
struct SnapshotRequest {
  std::optional<std::uint64_t> at_ms;
  std::string path;
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool headless = false;
  std::vector<ScriptedKeys> keys;
  std::optional<std::uint64_t> until_ms;
  std::vector<SnapshotRequest> snapshots;
  std::optional<std::string> record_path;
  std::optional<std::uint64_t> record_from_ms;  // the recording starts at this program time
  std::optional<std::uint64_t> record_to_ms;    // and ends at this one
  int image_scale = 1;  // pictures and recordings enlarged by this whole factor (1 to 8)
  std::optional<std::string> trace_path;  // "-": standard output
  std::string capture_dir;                // where PrintScreen saves; empty: the current one
  double speed = 1.0;                     // pauses run this many times faster (0.25 to 16)
  int scale = 0;                          // 0: the largest whole factor that fits the desktop
  bool fullscreen = false;
};

struct CommandLineError {
  std::string message;
};

// Reads the arguments after the program name.
std::variant<CommandLine, CommandLineError> parse_command_line(
    const std::vector<std::string_view>& arguments);

std::string usage_text();

}  // namespace platform
