#pragma once

#include <optional>
#include <string>

#include "platform/app/command_line.h"

namespace platform {

struct OutputProblem {
  std::string message;
  bool usage_error;  // two outputs name one file; else an output cannot be written
};

// Checks, before anything runs or is written, that every output the command line names can be
// written and that no two of them are one file: the same directory and name once paths are
// resolved, or one file under two names (a hard or symbolic link). Returns the first problem.
std::optional<OutputProblem> check_outputs(const CommandLine& command);

}  // namespace platform
