#pragma once

#include <cstdint>

// The graphics operations the program draws with, under their classic names. They act on the
// current machine (platform/run/machine.h).
namespace platform {

inline constexpr int kDetect = 0;     // initgraph: detect the hardware
inline constexpr int kVgaDriver = 9;  // the driver detection picks
inline constexpr int kVgaHiMode = 2;  // 640 x 480, 16 colours

// graphresult codes
inline constexpr int grOk = 0;
inline constexpr int grNotDetected = -2;
inline constexpr int grFileNotFound = -3;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grNoLoadMem = -5;
inline constexpr int grFontNotFound = -8;
inline constexpr int grIOerror = -12;

// Starts graphics: with *graphdriver 0 it detects the display and writes the driver and mode it
// chose back. Clears the screen and restores every default setting. Repeatable without closing.
// The driver directory is accepted for compatibility; nothing is read from it.
void initgraph(std::int16_t* graphdriver, std::int16_t* graphmode, const char* driver_directory);
// The result of the last operation that records one; reading it resets it to grOk.
int graphresult();
const char* grapherrormsg(int errorcode);
int getgraphmode();
// Sets the mode again: clears the screen and the console and restores the defaults.
void setgraphmode(int mode);
void clearviewport();

int getmaxx();
int getmaxy();
int getmaxcolor();

void setbkcolor(int colour);
void setcolor(int colour);
int getcolor();
// style 0 solid, 1 dotted, 2 centre, 3 dashed, 4 user `pattern`; thickness 1 or 3 pixels
// (0 is drawn like 1).
void setlinestyle(int style, unsigned pattern, int thickness);
// pattern 0 empty (background), 1 solid, 2..11 the hatch patterns, 9 interleave.
void setfillstyle(int pattern, int colour);

void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);
// Both end points are drawn.
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
// Paints, in the fill style, every pixel reachable from the seed by horizontal and vertical
// steps without crossing a pixel of colour `border`. A seed on the border paints nothing.
void floodfill(int x, int y, int border);

// font 0: 8 x 8 bitmap (size 0 is drawn as size 1); font 4: stroked Gothic.
void settextstyle(int font, int direction, int charsize);
// Draws `text` (code page 866) with its top-left corner at (x, y).
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

}  // namespace platform
