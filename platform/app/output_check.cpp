#include "platform/app/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/app/output_file.h"

namespace platform {
namespace {

// An output as the command line names it: "--record a.gif".
std::string named(const OutputRequest& request) {
  return std::string(request.option) + " " + request.path;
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
  const std::vector<OutputRequest>& outputs = command.outputs;
  std::vector<OutputTarget> targets(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (const int error_number = resolve_output(outputs[i].path, targets[i])) {
      return OutputProblem{cannot_write(described(outputs[i].path), error_text(error_number)),
                           false};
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
