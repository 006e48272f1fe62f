#pragma once

#include <cstdint>

#include "platform/graphics/framebuffer.h"

namespace platform {

// Watches the screen of a run: told when program time moves on from `from_ms` (towards `to_ms`)
// with the screen as it stands, and once more when the run ends.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                          const Framebuffer& screen) = 0;
  virtual void on_end(std::uint64_t end_ms, const Framebuffer& screen) = 0;
};

}  // namespace platform
