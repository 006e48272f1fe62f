#pragma once

#include <ctime>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/core/framebuffer.h"

namespace platform {

// Saves the screen on the person's request (PrintScreen) as canal-YYYYMMDD-HHMMSS.png in
// `directory`, adding -2, -3, ... rather than overwriting a file that is there, enlarged
// `scale` times. Returns the path written, or nothing after saying on `err` why it could not.
std::optional<std::string> capture_picture(const Framebuffer& screen, const std::string& directory,
                                           std::time_t when, std::ostream& err, int scale = 1);

}  // namespace platform
