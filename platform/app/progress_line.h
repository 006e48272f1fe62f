#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "platform/run/screen_observer.h"

namespace platform {

// Whether a terminal of this TERM (nullptr: unset) takes the escape that clears a line: not a
// "dumb" one, nor one that names no type.
bool terminal_takes_escapes(const char* term);

// Shows on one terminal line how far program time has come towards the limit, at most ten
// times a second, and clears the line at the end: with the escape that clears to the end of
// the line where the terminal takes escapes, else by writing spaces over it.
class ProgressLine : public ScreenObserver {
 public:
  ProgressLine(std::uint64_t limit_ms, std::ostream& err, bool escapes)
      : limit_ms_(limit_ms), err_(err), escapes_(escapes) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;

 private:
  std::uint64_t limit_ms_;
  std::ostream& err_;
  bool escapes_;
  std::size_t shown_length_ = 0;  // of the line last shown
  std::chrono::steady_clock::time_point last_shown_{};
};

}  // namespace platform
