/*
 * Passes the start of a pass to the current machine's timeline, with the caller's state bytes
 * copied into the record.
 */
#include "platform/run/resume_point.h"

#include "platform/run/machine.h"

namespace platform {

void resume_point(ProgramRest rest, const void* state, std::size_t size, int pass) {
  Machine& m = machine();
  const auto* bytes = static_cast<const unsigned char*>(state);
  m.timeline.at_pass_start(m, {.rest = rest, .state = {bytes, bytes + size}, .pass = pass});
}

}  // namespace platform
