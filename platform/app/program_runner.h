#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

namespace platform {

// The whole process: reads the command line, sets up the host it asks for, runs `program` on a
// fresh machine and returns the exit status. Terminal output goes to `out` and `err`, and
// without a graphics screen keys are read from `in`. A headless run with a time limit shows its
// progress on `err` when that is a terminal.
int run_program(const std::vector<std::string_view>& arguments, void (*program)(),
                std::ostream& out, std::ostream& err, std::istream& in,
                bool err_is_terminal = false);

}  // namespace platform
