#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/panels.h"
#include "platform/core/framebuffer.h"

namespace platform {

// The screen as a 4-bit indexed PNG with the standard palette, each pixel a `scale` x `scale`
// square (1 to 8). On failure (memory that cannot be had too) returns nothing and sets `error`
// to what went wrong.
std::vector<std::uint8_t> encode_png(const Framebuffer& screen, std::string& error, int scale = 1);
// The same for screens side by side, 640 * n pixels wide.
std::vector<std::uint8_t> encode_png(Panels screens, std::string& error, int scale = 1);

}  // namespace platform
