/*
 * Puts console bytes on the graphics screen, or on the terminal when none is active. The cursor
 * lives in the current machine's console state; new_line() and put_cell() wrap and scroll so that
 * it stays within the 80 by 30 cells.
 */
#include "platform/console/console_screen.h"

#include "platform/core/cp866.h"
#include "platform/graphics/console_glyph.h"
#include "platform/run/machine.h"

namespace platform {
namespace {

void new_line(Machine& m) {
  m.console.column = 0;
  if (++m.console.row < kConsoleRows) return;
  m.screen.scroll_up(kConsoleCellHeight, 0);
  m.console.row = kConsoleRows - 1;
}

void put_cell(Machine& m, std::uint8_t byte) {
  draw_console_glyph(m.screen, m.console.column, m.console.row, byte, kConsoleColour, 0);
  // Wraps as soon as column 79 is filled, so a newline after exactly 80 characters leaves an empty
  // row.
  if (++m.console.column == kConsoleColumns) new_line(m);
}

void write_to_screen(Machine& m, std::string_view bytes) {
  ConsoleState& c = m.console;
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    switch (byte) {
      case '\n':
        new_line(m);
        break;
      case '\r':
        c.column = 0;
        break;
      case '\b':
        if (c.column > 0) --c.column;
        break;
      case '\a':
        break;
      case '\t':
        // At least one space is written: from column 8 the tab goes to 16, and from 78 it stops at
        // column 0 of the next row.
        do {
          put_cell(m, ' ');
        } while (c.column % 8 != 0);
        break;
      default:
        put_cell(m, byte);
    }
  }
}

}  // namespace

void console_write(std::string_view bytes) {
  Machine& m = machine();
  if (m.graphics_active) {
    write_to_screen(m, bytes);
  } else {
    m.terminal.write(cp866::to_utf8(bytes));
  }
}

void console_erase_last() {
  Machine& m = machine();
  if (!m.graphics_active) return;
  ConsoleState& c = m.console;
  if (c.column > 0) {
    --c.column;
  } else if (c.row > 0) {
    // Input that wrapped is followed back to the last cell of the row above.
    --c.row;
    c.column = kConsoleColumns - 1;
  } else {
    return;
  }
  draw_console_glyph(m.screen, c.column, c.row, ' ', kConsoleColour, 0);
}

}  // namespace platform
