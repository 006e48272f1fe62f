// The shared clock of a comparison: lanes run one at a time, in their order at each time, the
// clock moves only while every lane sleeps, and a failure anywhere ends every lane.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/shared_clock.h"

namespace {

using platform::SharedClock;

struct Log {
  std::vector<std::string> events;
  void note(std::string event) { events.push_back(std::move(event)); }
};

// Each lane sleeps until each of its times in turn, noting where it stands before each sleep.
void run_lanes(SharedClock& clock, const std::vector<std::vector<std::uint64_t>>& sleeps,
               Log& log) {
  clock.run(
      [&](int lane) {
        platform::Host& host = clock.host(lane);
        for (const std::uint64_t ms : sleeps[static_cast<std::size_t>(lane)]) {
          log.note(std::to_string(lane) + "@" + std::to_string(host.clock_ms()));
          host.sleep_until(ms);
        }
        log.note(std::to_string(lane) + " ends @" + std::to_string(host.clock_ms()));
      },
      [&](std::uint64_t from, std::uint64_t to) {
        log.note("clock " + std::to_string(from) + "-" + std::to_string(to));
      });
}

TEST(SharedClock, RunsTheLanesInTheirOrderAndMovesOnlyWhenAllSleep) {
  SharedClock clock(3);
  Log log;
  // Lane 1 sleeps for no time once: it goes on before lane 2 runs at that time.
  run_lanes(clock, {{100, 300}, {0, 100, 200}, {300}}, log);
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"0@0", "1@0", "1@0", "2@0",       // time 0, lane by lane
                                      "clock 0-100", "0@100", "1@100",  // the lanes due at 100
                                      "clock 100-200", "1 ends @200",   //
                                      "clock 200-300", "0 ends @300", "2 ends @300"}));
}

// A lane that takes up its run later (a session resumed at 250) reads that time on its host's
// clock from the start and has its first turn only when the clock gets there; the others run
// and move the clock as they would.
TEST(SharedClock, ALaneStartedLaterRunsFirstWhenTheClockGetsThere) {
  SharedClock clock(2);
  clock.start_lane_at(1, 250);
  Log log;
  run_lanes(clock, {{100, 300}, {400}}, log);
  EXPECT_EQ(log.events, (std::vector<std::string>{"0@0", "clock 0-100", "0@100", "clock 100-250",
                                                  "1@250", "clock 250-300", "0 ends @300",
                                                  "clock 300-400", "1 ends @400"}));
}

TEST(SharedClock, AFailingLaneIsThrownOnceEveryLaneHasEnded) {
  SharedClock clock(2);
  bool other_ended = false;
  EXPECT_THROW(clock.run(
                   [&](int lane) {
                     if (lane == 0) throw std::runtime_error("lane 0");
                     clock.host(lane).sleep_until(500);
                     other_ended = true;
                   },
                   [](std::uint64_t, std::uint64_t) {}),
               std::runtime_error);
  EXPECT_TRUE(other_ended);
}

// A move of the clock that fails ends the lanes that sleep (out of their sleep) and the run.
TEST(SharedClock, AFailedMoveEndsEveryLane) {
  SharedClock clock(2);
  int woken = 0;
  EXPECT_THROW(clock.run(
                   [&](int lane) {
                     clock.host(lane).sleep_until(100);
                     ++woken;
                   },
                   [](std::uint64_t, std::uint64_t) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
  EXPECT_EQ(woken, 0);
}

}  // namespace
