#pragma once

#include <string_view>

#include "platform/graphics/console_glyph.h"

namespace platform {

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 30;
inline constexpr int kConsoleColour = 7;  // light grey on black, as a PC console starts

// Writes code page 866 bytes at the console cursor of the current machine: on the graphics
// screen in the 8 x 16 font ("\n" starts a new line, "\r" returns, "\b" steps back, the screen
// scrolls up below the last line), or to the terminal as UTF-8 when there is no graphics screen.
void console_write(std::string_view bytes);

// Steps the cursor back one cell and blanks that cell (line input's Backspace).
void console_erase_last();

}  // namespace platform
