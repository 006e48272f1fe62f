#include "src/demonstration/demonstration.h"

#include "src/platform_calls.h"
#include "src/scenarios/scenarios.h"
#include "src/scheme/scheme.h"

namespace canal {
namespace {

// A blank after the colon, unlike the menu's report (src/driver): the program has always
// printed the two differently, and each keeps its own form.
[[noreturn]] void report_graphics_failure(int errorcode) {
  printf("Graphics error: %s\n", grapherrormsg(errorcode));
  printf("Press any key to halt:");
  getch();
  exit(1);
}

void print_flow_prompt() {
  static constexpr auto kAskQ = encode(u8"Введiть Q в межах вiд 0 до 30");
  static constexpr auto kLow = encode(u8"\n Вiд 0 до 25 -min");
  static constexpr auto kNormal = encode(u8"\n Вiд 25 до 27 -нормальне");
  static constexpr auto kHigh = encode(u8"\n Вiд 27 до 30 -max");
  printf(kAskQ.c_str());
  printf(kLow.c_str());
  printf(kNormal.c_str());
  printf(kHigh.c_str());
  printf("\n Q=");
}

// Throws away what is left of the typed line, its line end included.
void discard_line() {
  int c = getchar();
  while (c != '\n' && c != -1)
    c = getchar();
}

// Reads Q. A line that does not start with a number is thrown away and Q asked for again, so
// that Q is always a number the user typed.
void read_flow(float& k) {
  while (scanf("%f", &k) != 1) {
    discard_line();
    printf("\n Q=");
  }
}

FlowClass flow_class_of(float k) {
  if (is_low_flow(k)) return FlowClass::kLow;
  if (is_normal_flow(k)) return FlowClass::kNormal;
  return FlowClass::kHigh;
}

void play_pass(float k, PassState& s) {
  draw_scheme(s.x1, s.y1, s.y2, s.y12);
  if (is_low_flow(k)) low_flow(k, s);
  if (is_normal_flow(k)) normal_flow(k, s);
  if (is_high_flow(k)) high_flow(k, s);
}

// Where the passes stand at the start of one, but for its number: Q, the gates, and what
// follows the demonstration.
struct PassesAt {
  float k;
  PassState s;
  AfterDemonstration then;
};

void play_passes_from(const void* state, int pass);

// Plays passes from pass `pass` on until a key is waiting, and consumes that key. The start of
// each pass is a place to take the program up again: from there it plays the rest of the
// demonstration and then does what main1's caller does after it.
void play_passes(PassesAt at, int pass) {
  for (;; ++pass) {
    resume_point(play_passes_from, &at, sizeof at, pass);
    if (kbhit()) break;
    narrate_pass(pass);
    play_pass(at.k, at.s);
  }
  getch();
}

void play_passes_from(const void* state, int pass) {
  const PassesAt& at = *static_cast<const PassesAt*>(state);
  play_passes(at, pass);
  if (at.then.call != nullptr) at.then.call(at.then.a, at.then.b);
}

}  // namespace

int main1(AfterDemonstration then) {
  clrscr();
  int16 gdriver = 0;
  int16 gmode = 0;
  initgraph(&gdriver, &gmode, "c:\\graph\\drivers");
  const int errorcode = graphresult();
  if (errorcode != 0) report_graphics_failure(errorcode);
  clearviewport();
  print_flow_prompt();
  narrate_prompt();
  float k;
  read_flow(k);
  setgraphmode(getgraphmode());
  // Both gates at their start: x1 y1 y2 of gate 2, x12 y12 y23 of gate 1; then the counters.
  PassState s{450, 235, 360, 150, 195, 320, 0, 0, 0, 0};
  narrate_demonstration(k, flow_class_of(k));
  play_passes({k, s, then}, 1);
  return 0;
}

}  // namespace canal
