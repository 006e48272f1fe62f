#include "platform/run/resume_point.h"

#include <vector>

#include "platform/run/machine.h"

namespace platform {

void resume_point(ProgramRest rest, const void* state, std::size_t size) noexcept {
  Machine& m = machine();
  if (!m.timeline.wants_checkpoint()) return;
  const auto* bytes = static_cast<const unsigned char*>(state);
  std::vector<unsigned char> copy(bytes, bytes + size);
  m.timeline.keep_checkpoint(snapshot_of(m, m.timeline.last_checkpoint_machine()),
                             [rest, copy] { rest(copy.data()); });
}

}  // namespace platform
