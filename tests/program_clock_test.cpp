// Program time against a host's clock, on plain numbers: anchor, speed, pause, held time and
// stalls.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/run/program_clock.h"

namespace {

using platform::ProgramClock;

TEST(ProgramClock, RunsFromItsAnchorAtItsSpeed) {
  ProgramClock clock(2.0);
  clock.set(1000, 500);
  EXPECT_EQ(clock.at(500), 1000u);
  EXPECT_EQ(clock.at(600), 1200u);
  EXPECT_EQ(clock.clock_for(1300, 600), 650u);
  EXPECT_EQ(clock.clock_for(1100, 600), 600u) << "a time already reached is now";
  clock.set_speed(0.5, 600);
  EXPECT_EQ(clock.at(800), 1300u) << "the new speed counts from the change on";
  ProgramClock third(3.0);
  EXPECT_EQ(third.clock_for(10, 0), 4u) << "rounded up: the time is reached, not nearly";
}

TEST(ProgramClock, StandsStillWhilePausedAndGoesOnWithoutAJump) {
  ProgramClock clock;
  clock.set_paused(true, 300);
  EXPECT_EQ(clock.at(5000), 300u);
  EXPECT_EQ(clock.clock_for(400, 5000), 5000u) << "nothing comes due while paused";
  clock.set_paused(false, 5000);
  EXPECT_EQ(clock.at(5000), 300u);
  EXPECT_EQ(clock.at(5100), 400u);
}

// Each row: the wait is for `held` at clock `held`; the host wakes at `woke`. Then the program
// time at `woke` and the clock at which the next 100 ms are over.
struct WakeCase {
  const char* name;
  std::uint64_t woke;
  std::uint64_t program_ms;
  std::uint64_t next_delay_ends;
};

class HeldTime : public ::testing::TestWithParam<WakeCase> {};

TEST_P(HeldTime, LatenessStaysOnScheduleAndAStallIsDropped) {
  const WakeCase& c = GetParam();
  ProgramClock clock;
  clock.hold(200, 200);
  clock.hold(300, c.woke);
  EXPECT_EQ(clock.at(c.woke), c.program_ms);
  clock.hold(c.program_ms + 100, c.woke);
  EXPECT_EQ(clock.clock_for(c.program_ms + 100, c.woke), c.next_delay_ends);
}

INSTANTIATE_TEST_SUITE_P(Wakes, HeldTime,
                         ::testing::Values(WakeCase{"OnTime", 300, 300, 400},
                                           WakeCase{"ALittleLate", 340, 300, 400},
                                           WakeCase{"AtTheBound", 400, 300, 400},
                                           WakeCase{"Stalled", 3300, 300, 3400}),
                         [](const auto& info) { return info.param.name; });

// Each row: a wait ends at 200 on time, and the program draws until `drew_to` on the host's
// clock; then it waits for a key (release), begins a delay (drop_stall) or polls the keyboard.
// Then the program time, and the clock at which program time reaches 300.
struct BetweenWaitsCase {
  const char* name;
  void (ProgramClock::*then)(std::uint64_t clock);
  std::uint64_t drew_to;
  std::uint64_t program_ms;
  std::uint64_t reaches_300;
};

class BetweenWaits : public ::testing::TestWithParam<BetweenWaitsCase> {};

TEST_P(BetweenWaits, DrawingIsNoProgramTimeAndPollingPastTheBoundIs) {
  const BetweenWaitsCase& c = GetParam();
  ProgramClock clock;
  clock.hold(200, 200);
  EXPECT_EQ(clock.at(c.drew_to), 200u) << "held until the next wait, however long";
  (clock.*c.then)(c.drew_to);
  EXPECT_EQ(clock.at(c.drew_to), c.program_ms);
  EXPECT_EQ(clock.clock_for(300, c.drew_to), c.reaches_300);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, BetweenWaits,
    ::testing::Values(
        BetweenWaitsCase{"KeyWaitAfterAShortDraw", &ProgramClock::release, 250, 200, 350},
        BetweenWaitsCase{"KeyWaitAfterALongDraw", &ProgramClock::release, 450, 200, 550},
        BetweenWaitsCase{"DelayKeepsItsSchedule", &ProgramClock::drop_stall, 250, 200, 300},
        BetweenWaitsCase{"DelayAfterALongDraw", &ProgramClock::drop_stall, 450, 200, 550},
        BetweenWaitsCase{"PollWithinTheBound", &ProgramClock::polled, 300, 200, 300},
        BetweenWaitsCase{"PollPastTheBound", &ProgramClock::polled, 301, 301, 301}),
    [](const auto& info) { return info.param.name; });

}  // namespace
