/*
 * Carries out the bulk pixel writes as memory fills and moves over one row-major array, raising
 * the revision once per call that writes.
 */
#include "platform/graphics/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

void Framebuffer::fill_row(int y, int x_first, int x_last, std::uint8_t colour) {
  if (y < 0 || y >= kScreenHeight) return;
  x_first = std::max(x_first, 0);
  x_last = std::min(x_last, kScreenWidth - 1);
  // Also catches spans wholly off one side, such as 700..710 clamped to 700..639.
  if (x_first > x_last) return;
  std::memset(row(y) + x_first, colour, static_cast<std::size_t>(x_last - x_first + 1));
  ++revision_;
}

void Framebuffer::clear(std::uint8_t colour) {
  pixels_.fill(colour);
  ++revision_;
}

void Framebuffer::scroll_up(int rows, std::uint8_t colour) {
  rows = std::clamp(rows, 0, kScreenHeight);
  // For rows = 16 this is 464 * 640 = 296960 bytes.
  const std::size_t kept = static_cast<std::size_t>(kScreenHeight - rows) * kScreenWidth;
  std::memmove(pixels_.data(), pixels_.data() + static_cast<std::size_t>(rows) * kScreenWidth,
               kept);
  std::memset(pixels_.data() + kept, colour, pixels_.size() - kept);
  ++revision_;
}

}  // namespace platform
