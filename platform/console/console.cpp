// Console text, line input, keyboard, timing, random numbers and exit.
#include "platform/console/console.h"

#include <cstring>
#include <string>

#include "platform/console/console_screen.h"
#include "platform/core/decimal_scan.h"
#include "platform/core/pc_keys.h"
#include "platform/run/machine.h"
#include "platform/run/program_exit.h"

namespace platform {
namespace {

constexpr std::size_t kLineCapacity = 512;  // bytes of one input line, its line end included
using pc_keys::kBackspace;
using pc_keys::kEnter;
using pc_keys::kEscape;

// The next key code from the keyboard, waiting for one; from the terminal without graphics,
// where end of input counts as a key.
std::uint8_t read_key() {
  Machine& m = machine();
  if (!m.graphics_active) {
    return m.terminal.read_key().value_or(0);
  }
  while (m.keys.empty())
    m.timeline.wait(m.screen, m.keys, std::nullopt);
  return m.keys.pop();
}

// Reads one line with echo and editing on the console: Backspace removes the last character,
// Esc the whole line, Enter ends it. Keys without a character and control codes are refused.
std::string edit_line() {
  std::string line;
  while (true) {
    machine().timeline.typed(line);
    const std::uint8_t code = read_key();
    if (code == kEnter) break;
    if (code == 0) {
      read_key();  // the scan code of a key without a character
    } else if (code == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        console_erase_last();
      }
    } else if (code == kEscape) {
      for (; !line.empty(); line.pop_back())
        console_erase_last();
    } else if (pc_keys::is_typable(code) && line.size() < kLineCapacity - 1) {
      line += static_cast<char>(code);
      console_write(std::string_view(&line.back(), 1));
    }
  }
  console_write("\n");
  return line + '\n';
}

// Reads one line from the terminal, its line end included (added when the input ends without
// one); bytes past the line's capacity are read and dropped. Empty at the end of input.
std::string read_terminal_line() {
  Terminal& terminal = machine().terminal;
  std::string line;
  auto byte = terminal.read();
  if (!byte) return {};
  for (; byte && *byte != '\n'; byte = terminal.read()) {
    if (line.size() < kLineCapacity - 1) line += static_cast<char>(*byte);
  }
  return line + '\n';
}

// Makes sure unread input is buffered, reading a new line when it is used up.
// Returns false only at the end of terminal input.
bool fill_line_buffer() {
  ConsoleState& c = machine().console;
  if (c.line_read < c.line_buffer.size()) return true;
  c.line_buffer = machine().graphics_active ? edit_line() : read_terminal_line();
  c.line_read = 0;
  return !c.line_buffer.empty();
}

bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void printf(const char* format, const char* argument) {
  std::string out;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (argument != nullptr) out += argument;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
  console_write(out);
}

int scanf(const char* format, float* value) {
  if (std::strcmp(format, "%f") != 0) return 0;
  ConsoleState& c = machine().console;
  while (true) {
    if (!fill_line_buffer()) return -1;
    while (c.line_read < c.line_buffer.size() && is_blank(c.line_buffer[c.line_read])) {
      ++c.line_read;
    }
    if (c.line_read < c.line_buffer.size()) break;
  }
  const DecimalScan number = scan_decimal(std::string_view(c.line_buffer).substr(c.line_read));
  if (number.length == 0) return 0;
  c.line_read += number.length;
  *value = number.value;
  return 1;
}

int getchar() {
  if (!fill_line_buffer()) return -1;
  ConsoleState& c = machine().console;
  return static_cast<std::uint8_t>(c.line_buffer[c.line_read++]);
}

int kbhit() {
  Machine& m = machine();
  if (!m.graphics_active) return 0;
  m.timeline.poll(m.screen, m.keys);
  return m.keys.empty() ? 0 : 1;
}

int getch() {
  return read_key();
}

void delay(std::uint16_t milliseconds) {
  Machine& m = machine();
  m.timeline.wait(m.screen, m.keys, m.timeline.now_ms() + milliseconds);
}

void clrscr() {
  Machine& m = machine();
  m.console.column = 0;
  m.console.row = 0;
  if (m.graphics_active) m.screen.clear(0);
}

void srand(std::uint16_t seed) {
  machine().rand_state = seed;
}

int rand() {
  std::uint32_t& state = machine().rand_state;
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

std::int16_t random(std::int16_t n) {
  const std::int32_t product = static_cast<std::int32_t>(rand()) * n;
  return static_cast<std::int16_t>(product / 32768);
}

void exit(int status) {
  throw ProgramExit{status};
}

}  // namespace platform
