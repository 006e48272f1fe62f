#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The terminal of the console while there is no graphics screen: where its text goes and where
// its line input and keys come from. The native hosts connect it to the process's streams
// (StreamTerminal); the page connects it to nothing (NoTerminal).
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Writes UTF-8 text; it is out, not held back in a buffer, when this returns.
  virtual void write(std::string_view text) = 0;
  // The next byte of input; nothing once the input has ended.
  virtual std::optional<std::uint8_t> read() = 0;
  // One key, as getch reads it: from a terminal at once and without echo; elsewhere the next
  // byte, as read() gives it.
  virtual std::optional<std::uint8_t> read_key() { return read(); }
};

// A terminal that shows nothing and whose input has ended.
class NoTerminal final : public Terminal {
 public:
  void write(std::string_view) override {}
  std::optional<std::uint8_t> read() override { return std::nullopt; }
};

}  // namespace platform
