/*
 * Draws the canal picture at fixed pixel positions, outlines before fills, since each fill spreads
 * until it meets colour 2. The regulation steps reuse the gate and signal-line helpers, choosing a
 * colour beforehand. Gate 2's position comes from the caller, so a pass shows it where the
 * previous one left it.
 */
#include "src/scheme/scheme.h"

namespace canal {
namespace {

void draw_bed_reaches_and_wells() {
  setcolor(2);
  line(10, 335, 620, 399);
  line(10, 225, 150, 240);
  line(10, 220, 150, 220);
  line(160, 253, 180, 253);
  line(460, 295, 480, 295);
  rectangle(180, 248, 200, 260);
  rectangle(480, 288, 500, 300);
  rectangle(150, 195, 160, 320);
}

void draw_sensor_marks() {
  setcolor(4);
  line(181, 254, 199, 254);
  line(481, 294, 499, 294);
}

void draw_regulators_gates_and_frame(int16 x1, int16 y1, int16 y2, int16 y12) {
  // Replaces the red of the sensor marks, which would not stop either fill.
  setcolor(2);
  circle(455, 196, 9);
  signal_line2();
  circle(155, 155, 9);
  signal_line1();
  tricky(y1);
  tricky1(y12);
  line(500, 298, 620, 310);
  line(500, 292, 620, 292);
  leva(x1, y1, y2);
  line(200, 258, 450, 284);
  line(200, 251, 450, 251);
  rectangle(10, 50, 620, 450);
}

void fill_water_and_ground() {
  setfillstyle(1, 1);
  // At x 610 the sloping line above is at y 309 and the bed line near y 398, so this seed lies
  // between them.
  floodfill(610, 339, 2);
  setfillstyle(9, 6);
  // This seed lies below the bed line and above the frame's bottom edge at y 450.
  floodfill(610, 439, 2);
}

}  // namespace

int leva(int16 x1, int16 y1, int16 y2) {
  rectangle(x1, y1, 460, y2);
  return 0;
}

int tricky(int16 y1) {
  line(455, 205, 455, y1);
  return 0;
}

int leva1(int16 x12, int16 y12, int16 y23) {
  rectangle(x12, y12, 160, y23);
  return 0;
}

int tricky1(int16 y12) {
  line(155, 164, 155, y12);
  return 0;
}

int signal_line1() {
  line(155, 125, 190, 125);
  line(190, 125, 190, 248);
  line(155, 125, 155, 146);
  return 0;
}

int signal_line2() {
  line(455, 168, 490, 168);
  line(455, 168, 455, 186);
  line(490, 168, 490, 288);
  return 0;
}

int draw_scheme(int16 x1, int16 y1, int16 y2, int16 y12) {
  setbkcolor(0);
  draw_bed_reaches_and_wells();
  draw_sensor_marks();
  draw_regulators_gates_and_frame(x1, y1, y2, y12);
  fill_water_and_ground();
  return 0;
}

}  // namespace canal
