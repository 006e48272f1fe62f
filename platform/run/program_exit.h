#pragma once

#include <optional>

namespace platform {

// Thrown to end the program with an exit status: by the program's exit, and by the timeline
// when it stops a run. Caught where the program was started (Session::run, exit_status_of).
struct ProgramExit {
  int status;
};

// Runs `program` to its end: the status it ended the program with, or nothing when it returned.
template <class Program>
std::optional<int> exit_status_of(Program&& program) {
  try {
    program();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

}  // namespace platform
