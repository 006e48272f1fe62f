#pragma once

#include <iosfwd>

#include "platform/app/command_line.h"

namespace platform {

// Runs the comparison that `command` asks for (--compare, headless): a demonstration of each Q,
// each started as --keys '\rQ\r' starts one, each on a machine of its own and all on one
// program clock (shared_clock.h), with the comparison's outputs (comparison_outputs.h). Returns
// the exit status: that of the runs, the highest when they differ (they end alike, as they share
// the clock and the limit), or 1 when an output could not be written or memory ran out.
int run_comparison(const CommandLine& command, void (*program)(), std::ostream& out,
                   std::ostream& err, std::istream& in, bool err_is_terminal);

}  // namespace platform
