#include "platform/host/headless_host.h"

#include <algorithm>

namespace platform {

void HeadlessHost::sleep_until(std::optional<std::uint64_t> clock_ms) {
  if (clock_ms) clock_ms_ = std::max(clock_ms_, *clock_ms);
}

}  // namespace platform
