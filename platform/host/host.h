#pragma once

#include <cstdint>
#include <optional>

#include "platform/console/key_queue.h"
#include "platform/graphics/framebuffer.h"

namespace platform {

// The outside world the program runs in: a display, a clock and a keyboard.
// The graphics and console layers reach it only through this interface.
class Host {
 public:
  virtual ~Host() = default;

  // Called by every graphics start-up. Returns false when there is no display to draw on.
  virtual bool open_display() = 0;

  // Program time in milliseconds since the host started.
  virtual std::uint64_t now_ms() = 0;

  // Blocks until now_ms() reaches `deadline_ms`, or, without a deadline, until a key is waiting
  // in `keys`. Shows `screen` first if it changed, and delivers keys that arrive meanwhile into
  // `keys`. May end the process (ProgramExit) when the user closes the program or a script ends.
  virtual void wait(const Framebuffer& screen, KeyQueue& keys,
                    std::optional<std::uint64_t> deadline_ms) = 0;

  // Delivers the keys that have arrived into `keys` without blocking; shows `screen` if it
  // changed. May end the process like wait().
  virtual void poll(const Framebuffer& screen, KeyQueue& keys) = 0;
};

// Thrown to end the program with an exit status; caught by the process entry point.
struct ProgramExit {
  int status;
};

// Runs `program` to its end: the status it ended the program with, or nothing when it returned.
template <class Program>
std::optional<int> exit_status_of(Program&& program) {
  try {
    program();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

}  // namespace platform
