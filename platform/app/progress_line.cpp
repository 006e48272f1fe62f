#include "platform/app/progress_line.h"

#include <ostream>

namespace platform {

void ProgressLine::on_advance(std::uint64_t /*from_ms*/, std::uint64_t to_ms,
                              const Framebuffer& /*screen*/) {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_shown_ < std::chrono::milliseconds(100)) return;
  last_shown_ = now;
  err_ << "\rprogram time " << to_ms << " of " << limit_ms_ << " ms" << std::flush;
}

void ProgressLine::on_end(std::uint64_t /*end_ms*/, const Framebuffer& /*screen*/) {
  err_ << "\r\x1b[K" << std::flush;
}

}  // namespace platform
