#include "platform/run/stream_terminal.h"

#include <istream>
#include <ostream>
#include <string>

namespace platform {

void StreamTerminal::write(std::string_view text) {
  out_ << text << std::flush;
}

std::optional<std::uint8_t> StreamTerminal::read() {
  const int byte = in_.get();
  if (byte == std::char_traits<char>::eof()) return std::nullopt;
  return static_cast<std::uint8_t>(byte);
}

}  // namespace platform
