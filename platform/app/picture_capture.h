#pragma once

#include <ctime>
#include <iosfwd>
#include <string>

#include "platform/app/panels.h"
#include "platform/core/framebuffer.h"

namespace platform {

// What became of a picture: saved under `path`, or not saved when `error` says why; `path` is
// then the name it was meant for.
struct CapturedPicture {
  std::string path;
  std::string error;
  bool saved() const { return error.empty(); }
};

// Saves the screen on the person's request (PrintScreen) as canal-YYYYMMDD-HHMMSS.png in
// `directory`, adding -2, -3, ... rather than overwriting a file that is there, enlarged
// `scale` times. A picture that cannot be saved (memory that cannot be had too) is said on
// `err`.
CapturedPicture capture_picture(const Framebuffer& screen, const std::string& directory,
                                std::time_t when, std::ostream& err, int scale = 1);
// The same for the screens of a comparison, side by side in one picture.
CapturedPicture capture_picture(Panels screens, const std::string& directory, std::time_t when,
                                std::ostream& err, int scale = 1);

}  // namespace platform
