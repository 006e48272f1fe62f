#pragma once

#include <optional>
#include <string>

#include "platform/app/command_line.h"

namespace platform {

struct OutputProblem {
  std::string message;
  // Two outputs name one file, or --capture-dir is no directory to save in; else an output
  // cannot be written.
  bool usage_error;
};

// Checks, before anything runs or is written, that --capture-dir is a directory new pictures can
// be saved in, that every output the command line names can be written and that no two of them
// are one file: the same directory and name once paths are resolved, or one file under two names
// (a hard or symbolic link, or the standard output and a name of what it is open on). Returns
// the first problem.
std::optional<OutputProblem> check_outputs(const CommandLine& command);

}  // namespace platform
