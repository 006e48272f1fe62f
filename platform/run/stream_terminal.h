#pragma once

#include <iosfwd>

#include "platform/run/terminal.h"

namespace platform {

// The terminal on a pair of C++ streams: the process's standard output and input, or strings.
class StreamTerminal final : public Terminal {
 public:
  StreamTerminal(std::ostream& out, std::istream& in) : out_(out), in_(in) {}

  void write(std::string_view text) override;
  std::optional<std::uint8_t> read() override;

 private:
  std::ostream& out_;
  std::istream& in_;
};

}  // namespace platform
