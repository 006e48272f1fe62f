#include "platform/host/headless_host.h"

#include <algorithm>

namespace platform {

bool HeadlessHost::open_display() {
  ++display_calls_;
  return fail_display_from_call_ == 0 || display_calls_ < fail_display_from_call_;
}

void HeadlessHost::sleep_until(std::optional<std::uint64_t> clock_ms) {
  if (clock_ms) clock_ms_ = std::max(clock_ms_, *clock_ms);
}

}  // namespace platform
