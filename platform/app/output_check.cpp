#include "platform/app/output_check.h"

#include <vector>

#include "platform/app/output_file.h"

namespace platform {
namespace {

// An output as the command line names it: "--record a.gif".
std::string named(const OutputRequest& request) {
  return std::string(request.option) + " " + request.path;
}

}  // namespace

std::optional<OutputProblem> check_outputs(const CommandLine& command) {
  const std::vector<OutputRequest>& outputs = command.outputs;
  std::vector<OutputTarget> targets(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (const int error_number = resolve_output(outputs[i].path, targets[i])) {
      return OutputProblem{cannot_write(outputs[i].path, error_text(error_number)), false};
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!targets[i].same_file(targets[j])) continue;
      return OutputProblem{named(outputs[j]) + " and " + named(outputs[i]) + " name one file",
                           true};
    }
  }
  return std::nullopt;
}

}  // namespace platform
