#include "platform/run/resume_point.h"

#include "platform/run/machine.h"

namespace platform {

void resume_point(std::function<void()> rest) {
  Machine& m = machine();
  if (!m.timeline.wants_checkpoint()) return;
  m.timeline.keep_checkpoint(snapshot_of(m, m.timeline.last_checkpoint_machine()), std::move(rest));
}

}  // namespace platform
