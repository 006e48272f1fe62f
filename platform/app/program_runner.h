#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/run/host.h"

namespace platform {

// The whole process: reads the command line, sets up the host it asks for, runs `program` on a
// fresh machine and returns the exit status. Terminal output goes to `out` and `err`, and
// without a graphics screen keys are read from `in`. A headless run with a time limit shows its
// progress on `err` when that is a terminal. `key_fd`, when not -1, is the terminal that `in`
// reads: a key the program waits for is read from it at once, without echo. Memory that cannot
// be had ends it with status 1.
int run_program(const std::vector<std::string_view>& arguments, void (*program)(),
                std::ostream& out, std::ostream& err, std::istream& in,
                bool err_is_terminal = false, int key_fd = -1);

// The process around run_program, from the entry point: makes sure descriptors 0 to 2 are open
// (on /dev/null when they were closed), so that no output takes the place of a standard stream,
// and runs with the standard streams, the standard output written through a DescriptorBuffer
// (output_file.h) so that its first failure is what is reported.
int run_process(int argc, char** argv, void (*program)());

// What run_program does once the command line is read and its outputs checked, on a host of
// the caller's: runs `program` with the command's outputs, finishes them however the run ends
// and returns the exit status.
int run_command_on(Host& host, const CommandLine& command, void (*program)(), std::ostream& out,
                   std::ostream& err, std::istream& in, bool err_is_terminal = false);

}  // namespace platform
