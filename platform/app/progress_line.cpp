/*
 * Rewrites one terminal line in place with the program time reached, and wipes it when the run
 * ends.
 */
#include "platform/app/progress_line.h"

#include <ostream>
#include <string>
#include <string_view>

namespace platform {

bool terminal_takes_escapes(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

void ProgressLine::on_advance(std::uint64_t /*from_ms*/, std::uint64_t to_ms,
                              const Framebuffer& /*screen*/) {
  const auto now = std::chrono::steady_clock::now();
  // An update that comes too soon is dropped, not queued.
  if (now - last_shown_ < std::chrono::milliseconds(100)) return;
  last_shown_ = now;
  const std::string line =
      "program time " + std::to_string(to_ms) + " of " + std::to_string(limit_ms_) + " ms";
  err_ << '\r' << line << std::flush;
  shown_length_ = line.size();
}

void ProgressLine::on_end(std::uint64_t /*end_ms*/, const Framebuffer& /*screen*/) {
  if (escapes_) {
    err_ << "\r\x1b[K" << std::flush;
  } else {
    // The second return leaves the cursor at column 0 for whatever is printed next; when no line
    // was shown, no spaces are written.
    err_ << '\r' << std::string(shown_length_, ' ') << '\r' << std::flush;
  }
}

}  // namespace platform
