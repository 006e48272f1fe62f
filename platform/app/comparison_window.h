#pragma once

#include <iosfwd>
#include <string>

#include "platform/app/command_line.h"

namespace platform {

// Runs the comparison that `command` asks for in a window: the demonstration of each Q on a
// machine of its own, all on one program clock that the window moves in real time (at
// --speed), each picture with its caption band. Pause, Step, PrintScreen / Ctrl+S (one picture
// of the whole comparison, in `capture_folder`), F9 and F11 act on the comparison; the runs get
// no keys. Esc, closing the window or an end signal end it with status 0; without a window it
// says why, with status 1.
int run_comparison_window(const CommandLine& command, void (*program)(), std::ostream& out,
                          std::ostream& err, std::istream& in, const std::string& capture_folder);

}  // namespace platform
