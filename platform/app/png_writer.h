#pragma once

#include <string>

#include "platform/core/framebuffer.h"

namespace platform {

// Writes the screen as a 4-bit indexed PNG with the standard palette, each pixel a `scale` x
// `scale` square (1 to 8). On failure returns false and sets `error` to what went wrong.
bool write_png(const std::string& path, const Framebuffer& screen, std::string& error,
               int scale = 1);

}  // namespace platform
