#pragma once

#include <iosfwd>

#include "platform/run/terminal.h"

namespace platform {

// The terminal on a pair of C++ streams: the process's standard output and input, or strings.
// `key_fd`, when not -1, is the terminal device that `in` reads (standard input on a terminal):
// a key is read from it in the terminal's non-canonical mode without echo, the mode it had put
// back at once.
class StreamTerminal final : public Terminal {
 public:
  StreamTerminal(std::ostream& out, std::istream& in, int key_fd = -1)
      : out_(out), in_(in), key_fd_(key_fd) {}

  void write(std::string_view text) override;
  std::optional<std::uint8_t> read() override;
  std::optional<std::uint8_t> read_key() override;

 private:
  std::ostream& out_;
  std::istream& in_;
  int key_fd_;
};

}  // namespace platform
