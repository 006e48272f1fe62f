#include "src/driver/driver.h"

#include "src/demonstration/demonstration.h"
#include "src/platform_calls.h"
#include "src/title/title.h"

namespace canal {
namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;

// No blank after the colon, unlike the flow prompt's report (src/demonstration): the program
// has always printed the two differently, and each keeps its own form.
[[noreturn]] void report_graphics_failure(int errorcode) {
  printf("Graphics error:%s\n", grapherrormsg(errorcode));
  printf("Press any key to halt:");
  getch();
  exit(1);
}

void start_graphics(int16& gdriver, int16& gmode) {
  initgraph(&gdriver, &gmode, "c:\\graph\\drivers");
  const int errorcode = graphresult();
  if (errorcode != 0) report_graphics_failure(errorcode);
}

void draw_menu() {
  static constexpr auto kDemonstration = encode(u8"ENTER-Демонстрацiя роботи схеми регулювання");
  static constexpr auto kLevel = encode(u8"рiвня води в каналi за нижнiм б'эфом");
  static constexpr auto kLeave = encode(u8"ESC - ВИХIД");
  setcolor(10);
  rectangle(15, 420, 380, 470);
  setfillstyle(1, 1);
  floodfill(16, 421, 10);
  settextstyle(0, 0, 1);
  setcolor(14);
  outtextxy(20, 426, kDemonstration.c_str());
  outtextxy(20, 436, kLevel.c_str());
  outtextxy(20, 456, kLeave.c_str());
}

// The menu, again after each demonstration, until Esc ends the program.
[[noreturn]] void run_menu(int16 gdriver, int16 gmode);

// What follows a demonstration, for the program taken up in one: the menu again.
void menu_after_demonstration(int16 gdriver, int16 gmode) {
  clrscr();
  run_menu(gdriver, gmode);
}

void run_menu(int16 gdriver, int16 gmode) {
  while (true) {
    start_graphics(gdriver, gmode);
    draw_menu();
    narrate_menu();
    while (true) {
      const int key = getch();
      if (key == kEnter) {
        main1({menu_after_demonstration, gdriver, gmode});
        clrscr();
        break;
      }
      if (key == kEscape) exit(0);
    }
  }
}

}  // namespace

int main() {
  int16 gdriver = 0;
  int16 gmode = 0;
  start_graphics(gdriver, gmode);
  titulka();
  run_menu(gdriver, gmode);
}

}  // namespace canal
