#include "platform/app/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

// The name as an error says it: a symbolic link with the name it points to, where the file
// would go.
std::string described(const std::string& name) {
  char target[PATH_MAX];
  const ssize_t size = ::readlink(name.c_str(), target, sizeof target);
  if (size <= 0 || static_cast<std::size_t>(size) == sizeof target) return name;
  return name + " (a link to " + std::string(target, static_cast<std::size_t>(size)) + ")";
}

// 0 when `directory` is one that new files can be made in, else the errno of why not.
int unusable_directory(const std::string& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return ::access(directory.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

std::optional<OutputProblem> check_outputs(const CommandLine& command) {
  if (!command.capture_dir.empty()) {
    if (const int error_number = unusable_directory(command.capture_dir)) {
      return OutputProblem{"--capture-dir " + command.capture_dir + ": " + error_text(error_number),
                           true};
    }
  }
  std::vector<NamedOutput> outputs = outputs_of(command);
  for (NamedOutput& output : outputs) {
    if (const int error_number = resolve_output(*output.name, output.target)) {
      return OutputProblem{cannot_write(described(*output.name), error_text(error_number)), false};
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
