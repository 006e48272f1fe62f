/*
 * Shows the opening text once, then blinks a key prompt by redrawing it in place until a key is
 * waiting.
 */
#include "src/title/title.h"

#include "src/platform_calls.h"

namespace canal {
namespace {

constexpr int kBlinkHalfMs = 500;

void draw_titles() {
  setcolor(15);
  settextstyle(4, 0, 8);
  outtextxy(50, 30, "Kursova robota");
  // The prompt in titulka sets no text style and relies on this one staying in force.
  settextstyle(0, 0, 0);
  static constexpr auto kVariant = encode(u8"Варiант N16");
  static constexpr auto kOnTopic = encode(u8"на тему:");
  static constexpr auto kTopic1 = encode(u8"Графiчне вiдображення схеми регулювання");
  static constexpr auto kTopic2 = encode(u8"рiвня води в каналi за нижнiм б'ефом");
  static constexpr auto kCredit1 = encode(u8" Виконав студент ");
  static constexpr auto kCredit2 = encode(u8" I курсу гр. ЛМРН-12");
  static constexpr auto kCredit3 = encode(u8" ЕДШ i ЖЗЧ");
  static constexpr auto kCredit4 = encode(u8" Тевлюга Д.Ж.");
  setcolor(4);
  outtextxy(250, 160, kVariant.c_str());
  setcolor(5);
  outtextxy(130, 180, kOnTopic.c_str());
  setcolor(10);
  outtextxy(130, 200, kTopic1.c_str());
  outtextxy(140, 220, kTopic2.c_str());
  setcolor(8);
  outtextxy(440, 300, kCredit1.c_str());
  outtextxy(440, 320, kCredit2.c_str());
  outtextxy(440, 340, kCredit3.c_str());
  setcolor(4);
  outtextxy(440, 360, kCredit4.c_str());
}

}  // namespace

int titulka() {
  narrate_title();
  draw_titles();
  // Tests for a key once per full blink, so a press can go unnoticed for about 1000 ms; a key
  // already waiting skips the prompt.
  while (!kbhit()) {
    setcolor(0);
    outtextxy(240, 400, "PRESS ANY KEY");
    delay(kBlinkHalfMs);
    setcolor(1);
    outtextxy(240, 400, "PRESS ANY KEY");
    delay(kBlinkHalfMs);
  }
  // The waiting key is left for the menu's getch, where Enter starts a demonstration and Esc ends
  // the program.
  return 0;
}

}  // namespace canal
