#include "platform/run/stream_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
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

namespace {

// Puts a terminal's mode back when it goes.
class TerminalModeGuard {
 public:
  TerminalModeGuard(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  ~TerminalModeGuard() { ::tcsetattr(fd_, TCSANOW, &saved_); }
  TerminalModeGuard(const TerminalModeGuard&) = delete;
  TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;

 private:
  int fd_;
  termios saved_;
};

// One byte from terminal `fd`, without waiting for a line and without echo; Ctrl+C still
// interrupts. Nothing at the end of input or on an error.
std::optional<std::uint8_t> read_raw_key(int fd) {
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) return std::nullopt;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return std::nullopt;
  const TerminalModeGuard restore(fd, saved);
  unsigned char byte = 0;
  ssize_t got = 0;
  while ((got = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
  }
  if (got != 1) return std::nullopt;
  return byte;
}

}  // namespace

std::optional<std::uint8_t> StreamTerminal::read_key() {
  // What the stream holds already was typed before: it comes first.
  if (key_fd_ < 0 || in_.rdbuf()->in_avail() > 0) return read();
  return read_raw_key(key_fd_);
}

}  // namespace platform
