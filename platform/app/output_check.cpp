#include "platform/app/output_check.h"

#include <vector>

#include "platform/app/output_file.h"

namespace platform {
namespace {

struct NamedOutput {
  std::string option;
  const std::string* name;
  OutputTarget target;
};

std::vector<NamedOutput> outputs_of(const CommandLine& command) {
  std::vector<NamedOutput> outputs;
  for (const SnapshotRequest& request : command.snapshots)
    outputs.push_back({"--snapshot", &request.path, {}});
  if (command.record_path) outputs.push_back({"--record", &*command.record_path, {}});
  if (command.trace_path) outputs.push_back({"--trace", &*command.trace_path, {}});
  return outputs;
}

}  // namespace

std::optional<OutputProblem> check_outputs(const CommandLine& command) {
  std::vector<NamedOutput> outputs = outputs_of(command);
  for (NamedOutput& output : outputs) {
    if (const int error_number = resolve_output(*output.name, output.target)) {
      return OutputProblem{cannot_write(*output.name, error_text(error_number)), false};
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!outputs[i].target.same_file(outputs[j].target)) continue;
      return OutputProblem{outputs[j].option + " " + *outputs[j].name + " and " +
                               outputs[i].option + " " + *outputs[i].name + " name one file",
                           true};
    }
  }
  return std::nullopt;
}

}  // namespace platform
