#pragma once

#include <cstdint>

// Console text, line input, keyboard, timing, random numbers and exit, under their classic
// names. They act on the current machine (platform/run/machine.h).
namespace platform {

// Writes `format` to the console; "%s" takes the string argument, "%%" is a percent sign.
// On the graphics screen the text is drawn in the 8 x 16 console font; without one it goes to
// the terminal as UTF-8.
void printf(const char* format, const char* argument = nullptr);
// Reads with "%f": skips blanks and line ends, reads the longest decimal number into `value`
// and leaves the rest of the line unread. Returns 1 when a number was stored, else 0.
int scanf(const char* format, float* value);
// The next byte of the current input line, reading a new line when it is used up.
int getchar();

// Nonzero while a key is waiting; never consumes it.
int kbhit();
// Waits for a key and returns its code; a key without a character gives 0, then its scan code.
int getch();
// Waits `milliseconds` of the host's clock; 0 returns at once.
void delay(std::uint16_t milliseconds);
// Clears the console (on the graphics screen: the screen) and homes its cursor.
void clrscr();

void srand(std::uint16_t seed);
// The next value 0..32767 of the linear congruential generator.
int rand();
// rand() scaled to 0..n-1 in 32-bit arithmetic; 0 for n = 0.
std::int16_t random(std::int16_t n);

// Ends the program with `status`; the screen is left as it is.
[[noreturn]] void exit(int status);

}  // namespace platform
