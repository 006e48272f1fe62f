// The program's start-up, title screen and menu, run whole on a headless machine.
#include <gtest/gtest.h>

#include "src/driver/driver.h"
#include "tests/harness.h"

namespace {

using canal_test::TestMachine;

// Both start-up tests compare the whole terminal text with this, so the line break after the first
// sentence and the lack of one at the end count too.
constexpr const char* kStartUpFailure =
    "Graphics error:Graphics hardware not detected\nPress any key to halt:";

// Runs the whole program on `m` and hands back its exit status. The tests below meet 0 after Esc
// in the menu or when the machine's time limit is reached, 1 after a start-up failure, and 3 when
// the script has no key left for a wait.
std::optional<int> run_canal(TestMachine& m) {
  return m.run([] { canal::main(); });
}

// One blue pixel in the prompt's text row is enough. The row ends at y 407 and the menu's box
// begins at y 420, so the menu's own blue is never taken for the prompt.
bool prompt_shown(const TestMachine& m) {
  return m.count(240, 400, 343, 407, 1) > 0;
}

// Probes opposite corners of the box, (15, 420) and (380, 470), and the pixels just inside them,
// which fixes its size and one-pixel outline. Text rows are 8 pixels high and start 10 apart.
void expect_menu(const TestMachine& m) {
  EXPECT_EQ(m.pixel(15, 420), 10) << "light-green outline";
  EXPECT_EQ(m.pixel(380, 470), 10);
  EXPECT_EQ(m.pixel(16, 421), 1) << "blue inside";
  EXPECT_EQ(m.pixel(379, 469), 1);
  EXPECT_GT(m.count(20, 426, 379, 433, 14), 0) << "first yellow line";
  EXPECT_GT(m.count(20, 436, 379, 443, 14), 0) << "second yellow line";
  EXPECT_GT(m.count(20, 456, 379, 463, 14), 0) << "third yellow line";
  EXPECT_EQ(m.count(20, 446, 379, 453, 14), 0) << "no text between the lines";
  EXPECT_EQ(m.pixel(381, 445), 0) << "nothing outside the box";
}

// The menu ignores the x and waits for another key, and it is that wait which ends the run with 3.
TEST(Menu, AKeyTypedAheadEndsTheTitleAtOnceAndIsTheMenusFirstKey) {
  TestMachine m("x");
  EXPECT_EQ(run_canal(m), 3);
  EXPECT_EQ(m.now_ms(), 0u);
  EXPECT_EQ(m.stop_reason(), "no key left in the script");
  EXPECT_FALSE(prompt_shown(m)) << "no blink cycle ran";
  expect_menu(m);
  EXPECT_EQ(m.count(50, 30, 600, 100, 15), 0) << "the menu's start-up cleared the title";
}

// Keys that end the program from the menu (status 0, at once), Esc after keys it ignores.
struct EndingKeys {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* keys;
};

class MenuEnds : public ::testing::TestWithParam<EndingKeys> {};

TEST_P(MenuEnds, OnEscWithStatusZero) {
  TestMachine m(GetParam().keys);
  EXPECT_EQ(run_canal(m), 0);
  EXPECT_EQ(m.now_ms(), 0u);
  expect_menu(m);
}

// The last case has no Esc of its own: its raw codes are 0 and 27, and only matching the 27 as Esc
// can end the run with 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuEnds,
    ::testing::Values(EndingKeys{"Esc", "\\e"},
                      // F1, Up and Del are 0 and a scan code each.
                      EndingKeys{"OtherKeysAndTwoCodeKeysAreIgnoredUntilEsc", "a{F1}{Up}{Del}z\\e"},
                      EndingKeys{"TheSecondCodeOfATwoCodeKeyIsMatchedLikeAnyKey", "\\x00\\x1b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Had the menu ignored the 13, the Esc 10 ms later would have ended the run with 0 instead of 3.
TEST(Menu, TheSecondCodeOfARawPairCanBeEnter) {
  TestMachine m("a{F1}{Up}\\x00\\x0d{wait 10}\\e");
  EXPECT_EQ(run_canal(m), 3) << "the 13 of the raw pair 0, 13 starts a demonstration";
}

// The limit of 100 ms stops the run within the first hidden half of the blink, with the title's
// texts already drawn.
TEST(Title, DrawsItsTextsInTheirColours) {
  TestMachine m("", 100);
  EXPECT_EQ(run_canal(m), 0);
  EXPECT_GT(m.count(50, 30, 639, 100, 15), 0) << "white Gothic title";
  EXPECT_GT(m.count(250, 160, 340, 167, 4), 0) << "variant, red";
  EXPECT_GT(m.count(130, 180, 200, 187, 5), 0) << "'on the topic', magenta";
  EXPECT_GT(m.count(130, 200, 450, 207, 10), 0) << "topic line 1, light green";
  EXPECT_GT(m.count(140, 220, 450, 227, 10), 0) << "topic line 2, light green";
  EXPECT_GT(m.count(440, 300, 639, 347, 8), 0) << "credits, dark grey";
  EXPECT_GT(m.count(440, 360, 639, 367, 4), 0) << "author, red";
}

struct BlinkCase {
  std::uint64_t until_ms;
  bool prompt_visible;
};

class TitleBlink : public ::testing::TestWithParam<BlinkCase> {};

// A cycle lasts 1000 ms, hidden for the first 500 and shown for the rest. So 1200 is 200 ms into
// the second cycle, hidden, and 1999 is that cycle's last shown millisecond.
TEST_P(TitleBlink, HidesForHalfASecondThenShowsInBlue) {
  TestMachine m("", GetParam().until_ms);
  EXPECT_EQ(run_canal(m), 0);
  EXPECT_EQ(prompt_shown(m), GetParam().prompt_visible) << "at " << GetParam().until_ms << " ms";
}

INSTANTIATE_TEST_SUITE_P(Times, TitleBlink,
                         ::testing::Values(BlinkCase{400, false}, BlinkCase{600, true},
                                           BlinkCase{1200, false}, BlinkCase{1999, true},
                                           BlinkCase{2300, false}));

TEST(Title, AKeyIsNoticedOnlyBeforeTheNextCycle) {
  // Pressed at 1200 ms while the prompt is hidden: that cycle still shows it until 2000 ms.
  TestMachine m("{at 1200}k");
  EXPECT_EQ(run_canal(m), 3);
  EXPECT_EQ(m.now_ms(), 2000u);
  expect_menu(m);
}

// The key pressed at 700 is noticed when the first cycle ends at 1000. It stays queued for the
// menu, which takes it as its choice, so the queue is empty afterwards.
TEST(Title, EnterLeavingTheTitleStartsADemonstrationAtOnce) {
  TestMachine m("{at 700}\\r");
  EXPECT_EQ(run_canal(m), 3);
  EXPECT_EQ(m.now_ms(), 1000u) << "the flow prompt waits for Q right after the title";
  EXPECT_EQ(m.machine.keys.size(), 0u);
}

TEST(StartUp, FailureReportsOnTheTerminalWaitsForAKeyAndEndsWithOne) {
  TestMachine m("", std::nullopt, "");
  m.host.fail_display_from_call(1);
  EXPECT_EQ(run_canal(m), 1);
  EXPECT_EQ(m.terminal(), kStartUpFailure);
  // A single call shows that the program does not try the display again after the failure.
  EXPECT_EQ(m.host.display_calls(), 1);
}

TEST(StartUp, FailureAtTheTopOfALaterMenuCycleIsReportedTheSameWay) {
  // Calls: 1 start-up, 2 first menu, 3 the demonstration, 4 the menu after it.
  TestMachine m("\\r20\\r{wait 100}x", std::nullopt, "");
  m.host.fail_display_from_call(4);
  EXPECT_EQ(run_canal(m), 1);
  EXPECT_EQ(m.terminal(), kStartUpFailure);
  EXPECT_EQ(m.host.display_calls(), 4);
}

}  // namespace
