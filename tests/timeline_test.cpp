// The one wait loop of every host: program time, scripted keys, stops, observers, pause, step,
// speed and pictures, on the headless host's virtual clock and on a fake live clock.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/run/end_signals.h"
#include "platform/run/key_script.h"
#include "platform/run/timeline.h"
#include "tests/fake_live_host.h"
#include "tests/harness.h"

namespace {

using namespace platform;
using canal_test::FakeLiveHost;
using canal_test::keys_from;

// Remembers the pixel (0, 0) of the screen at each advance.
using PixelRecorder = canal_test::Recorder<std::uint8_t>;

std::uint8_t corner_pixel(const Framebuffer& screen) {
  return screen.at(0, 0);
}

TEST(HeadlessTimeline, DelayAdvancesTheClockAndDeliversDueKeys) {
  HeadlessHost host;
  Timeline timeline(host, {keys_from("{at 300}k"), std::nullopt});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 200);
  EXPECT_EQ(timeline.now_ms(), 200u);
  EXPECT_TRUE(keys.empty());
  timeline.wait(screen, keys, 400);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.pop(), 'k');
}

TEST(HeadlessTimeline, WaitingForAKeyJumpsToItOrStopsWhenNoneIsLeft) {
  HeadlessHost host;
  Timeline timeline(host, {keys_from("{at 5000}k"), std::nullopt});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(timeline.now_ms(), 5000u);
  EXPECT_EQ(keys.pop(), 'k');
  try {
    timeline.wait(screen, keys, std::nullopt);
    FAIL() << "the wait should have stopped the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 3);
  }
  EXPECT_EQ(timeline.stop().text(), "no key left in the script");
  EXPECT_EQ(timeline.stop().at_ms, 5000u);
}

TEST(HeadlessTimeline, TimePastTheLimitStopsTheRunAtTheLimit) {
  HeadlessHost host;
  Timeline timeline(host, {{}, 1000});
  canal_test::Recorder<> observer;
  timeline.add_observer(observer);
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 1000);  // reaching the limit is not passing it
  try {
    timeline.wait(screen, keys, 1001);
    FAIL() << "passing the limit should have stopped the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0) << "the run did what was asked";
  }
  EXPECT_EQ(timeline.stop().text(), "reached the time asked for");
  timeline.finish(screen);
  EXPECT_EQ(observer.advances.back().to_ms, 1000u) << "time never passes the limit";
  EXPECT_EQ(observer.ended_ms, 1000u);
  HeadlessHost other;
  Timeline unlimited(other, {keys_from("{at 10}a"), std::nullopt});
  EXPECT_EQ(unlimited.limit_ms(), 10u + 3600000u) << "one hour after the last key";
}

TEST(HeadlessTimeline, TheHourAfterTheLastKeyStopsTheRunAsAFault) {
  HeadlessHost host;
  Timeline timeline(host, {keys_from("{at 10}a"), std::nullopt});
  Framebuffer screen;
  KeyQueue keys;
  try {
    timeline.wait(screen, keys, timeline.limit_ms() + 1);
    FAIL() << "passing the hour should have stopped the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 3) << "a program that never ends is not what a script asks for";
  }
  EXPECT_EQ(timeline.stop().text(), "time limit reached");
  EXPECT_EQ(timeline.stop().at_ms, timeline.limit_ms());
}

constexpr HostControl kPause{HostControl::Kind::kPause};
constexpr HostControl kStep{HostControl::Kind::kStep};

TEST(LiveTimeline, PauseFreezesTimeInsideADelayAndResumeFinishesIt) {
  FakeLiveHost host;
  host.control_at(300, kPause);
  host.control_at(4300, kPause);
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 1000);
  EXPECT_EQ(timeline.now_ms(), 1000u);
  EXPECT_EQ(host.clock_ms(), 5000u) << "700 ms were left of the delay when it resumed";
  ASSERT_GE(host.indications.size(), 2u);
  EXPECT_TRUE(host.indications[host.indications.size() - 2].paused);
  EXPECT_FALSE(host.indications.back().paused);
}

// Steps said at one moment, with waits of 0 ms between them: the host is told only the caption
// that stands, once time moves on, never one that the next narration replaces at once.
TEST(LiveTimeline, TellsTheHostOnlyCaptionsThatStand) {
  FakeLiveHost host;
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  auto fill = [](ReachName reach) {
    Narration n{Narration::Kind::kStep};
    n.step = StepKind::kWedgeFill;
    n.reach = reach;
    n.rows = 5;
    return n;
  };
  timeline.narrate({Narration::Kind::kDemonstration, 20});
  timeline.narrate({Narration::Kind::kPass, 0, FlowClass::kLow, 1});
  timeline.narrate(fill(ReachName::kUpper));
  timeline.wait(screen, keys, timeline.now_ms());  // the upper reach filled in 0 ms
  timeline.narrate(fill(ReachName::kMiddle));
  timeline.wait(screen, keys, timeline.now_ms() + 100);
  ASSERT_FALSE(host.indications.empty());
  for (const Indication& told : host.indications)
    EXPECT_EQ(told.caption.find("верхній"), std::string::npos) << told.caption;
  EXPECT_NE(host.indications.back().caption.find("вода наповнює середній б'єф"), std::string::npos)
      << host.indications.back().caption;
}

TEST(LiveTimeline, KeysWhilePausedAreHeldBackAndThePauseNeverReachesTheProgram) {
  FakeLiveHost host;
  host.control_at(100, kPause);
  host.key_at(200, 'a');
  host.control_at(900, kPause);
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 500);
  EXPECT_EQ(host.clock_ms(), 1300u);
  EXPECT_EQ(timeline.now_ms(), 500u);
  ASSERT_EQ(keys.size(), 1u) << "only the typed key, after the resume";
  EXPECT_EQ(keys.pop(), 'a');
}

TEST(LiveTimeline, StepRunsOnToTheNextChangeOfThePictureAndStaysPaused) {
  FakeLiveHost host;
  host.control_at(50, kPause);
  host.key_at(60, ' ');  // Space steps
  host.key_at(70, 0);    // Right steps too: 0, then its scan code
  host.key_at(70, 0x4D);
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 100);  // paused at 50, stepped: the delay ends at once
  EXPECT_EQ(timeline.now_ms(), 100u);
  EXPECT_EQ(host.clock_ms(), 60u);
  timeline.wait(screen, keys, 300);  // nothing drawn: the step goes on through this delay
  EXPECT_EQ(timeline.now_ms(), 300u);
  screen.set(0, 0, 4);
  timeline.wait(screen, keys, 500);  // the change ends the step at 300
  EXPECT_TRUE(timeline.paused());
  EXPECT_EQ(timeline.now_ms(), 500u) << "the second step (Right) runs through this delay";
  EXPECT_TRUE(keys.empty()) << "step keys are not the program's";
}

// The page's step button sends the request that Space and Right stand for.
TEST(LiveTimeline, AStepRequestStepsLikeTheStepKeys) {
  FakeLiveHost host;
  host.control_at(50, kPause);
  host.control_at(60, kStep);
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 100);
  EXPECT_EQ(timeline.now_ms(), 100u) << "stepped through the rest of the delay";
  EXPECT_EQ(host.clock_ms(), 60u);
  EXPECT_TRUE(timeline.paused());
}

TEST(LiveTimeline, SpeedScalesProgramTimeAgainstTheClock) {
  FakeLiveHost host;
  Timeline timeline(host, {{}, std::nullopt, 2.0});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 1000);
  EXPECT_EQ(host.clock_ms(), 500u);
  host.control_at(500, {HostControl::Kind::kSpeed, 0.5});
  timeline.wait(screen, keys, 1100);
  EXPECT_EQ(host.clock_ms(), 700u);
}

// A real host wakes a little after the time it was asked for, and a program that draws takes
// real time too; a stall (a stopped process, a busy machine) makes one wake far too late.
class LateHost : public FakeLiveHost {
 public:
  void sleep_until(std::optional<std::uint64_t> clock) override {
    const bool stalls = stall_at_ && clock && *clock >= *stall_at_;
    FakeLiveHost::sleep_until(clock ? std::optional(*clock + (stalls ? stall_ms_ : 1)) : clock);
    if (stalls) stall_at_.reset();
  }
  // The first sleep until `at` or later wakes `ms` late.
  void stall_once(std::uint64_t at, std::uint64_t ms) {
    stall_at_ = at;
    stall_ms_ = ms;
  }

 private:
  std::optional<std::uint64_t> stall_at_;
  std::uint64_t stall_ms_ = 0;
};

// Delays one after another, as an animation does them: each from the program time it starts at.
// Returns the clock at the end of each delay.
std::vector<std::uint64_t> animate(Timeline& timeline, Host& host, int delays,
                                   std::uint64_t delay_ms) {
  Framebuffer screen;
  KeyQueue keys;
  std::vector<std::uint64_t> ends;
  for (int i = 0; i < delays; ++i) {
    screen.set(0, 0, static_cast<std::uint8_t>(i % 16));
    timeline.wait(screen, keys, timeline.now_ms() + delay_ms);
    ends.push_back(host.clock_ms());
  }
  return ends;
}

TEST(LiveTimeline, WakingLateDoesNotAddUpOverADelayLoop) {
  LateHost host;
  Timeline timeline(host, {});
  animate(timeline, host, 100, 10);
  EXPECT_EQ(timeline.now_ms(), 1000u);
  EXPECT_LE(host.clock_ms(), 1001u) << "a millisecond late at every wake would make 1100";
}

// Program time is the program's: the stall is not part of it, and every delay after it takes
// its full time.
TEST(LiveTimeline, AfterAStallTheProgramGoesOnFromTheDeadline) {
  LateHost host;
  host.stall_once(50, 500);
  Timeline timeline(host, {});
  PixelRecorder observer(corner_pixel);
  timeline.add_observer(observer);
  const std::vector<std::uint64_t> ends = animate(timeline, host, 10, 10);
  EXPECT_EQ(timeline.now_ms(), 100u) << "ten delays of 10 ms";
  EXPECT_EQ(ends[4], 550u) << "the delay that ended at 50 woke 500 ms late";
  for (std::size_t i = 5; i < ends.size(); ++i) {
    EXPECT_EQ(ends[i], 550 + 10 * (i - 4) + 1) << "delay " << i << " took its full time";
  }
  ASSERT_FALSE(observer.advances.empty());
  EXPECT_EQ(observer.advances.back().to_ms, 100u) << "the observers saw no stall either";
}

TEST(LiveTimeline, AStallBeforeAScriptedKeyPressesItAtItsTime) {
  LateHost host;
  host.stall_once(300, 3000);
  Timeline timeline(host, {keys_from("{at 300}k{at 400}l")});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'k');
  EXPECT_EQ(timeline.now_ms(), 300u);
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'l');
  EXPECT_EQ(host.clock_ms(), 3401u) << "100 ms after the late wake, not at once";
}

// Each row: a delay ends at 200, then the program draws until `drew_to` on the host's clock,
// narrates and waits for the scripted key of 250. The narration comes at 200 and the key at 250,
// as headless, however long the drawing took.
struct DrawingCase {
  const char* name;
  std::uint64_t drew_to;
};

class DrawingBeforeAKeyWait : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(DrawingBeforeAKeyWait, TakesNoProgramTime) {
  FakeLiveHost host;
  Timeline timeline(host, {keys_from("{at 250}k")});
  canal_test::Recorder<> observer;
  timeline.add_observer(observer);
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 200);
  host.advance_to(GetParam().drew_to);
  timeline.narrate({.kind = Narration::Kind::kPass, .pass = 1});
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'k');
  EXPECT_EQ(timeline.now_ms(), 250u) << "the key's time, not the wake's";
  ASSERT_EQ(observer.narrations.size(), 1u);
  EXPECT_EQ(observer.narrations[0].at_ms, 200u);
}

INSTANTIATE_TEST_SUITE_P(Draws, DrawingBeforeAKeyWait,
                         ::testing::Values(DrawingCase{"Briefly", 230},
                                           DrawingCase{"PastTheKeysTime", 280},
                                           DrawingCase{"PastTheBound", 450}),
                         [](const auto& info) { return info.param.name; });

TEST(LiveTimeline, ProgramTimeStandsBetweenWaitsOnlyAShortWhile) {
  FakeLiveHost host;
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 200);
  host.advance_to(205);  // the program draws
  EXPECT_EQ(timeline.now_ms(), 200u);
  host.advance_to(500);  // the program polls the keyboard without waiting
  timeline.poll(screen, keys);
  EXPECT_EQ(timeline.now_ms(), 500u);
}

// With nothing due the host sleeps until something arrives: no wake-up while the program waits
// for a key, or while the run is paused.
TEST(LiveTimeline, NothingWakesWhileNothingIsDue) {
  FakeLiveHost host;
  host.control_at(100, kPause);
  host.control_at(60000, kPause);
  host.key_at(120000, 'k');
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 1000);
  EXPECT_EQ(host.clock_ms(), 60900u);
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'k');
  const std::vector<FakeLiveHost::Sleep> expected = {
      {0, 1000}, {100, std::nullopt}, {60000, 60900}, {60900, std::nullopt}};
  ASSERT_EQ(host.sleeps.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.sleeps[i].from, expected[i].from) << "sleep " << i;
    EXPECT_EQ(host.sleeps[i].until, expected[i].until) << "sleep " << i;
  }
}

// Opening a window takes a real host a good part of a second.
class SlowDisplayHost : public FakeLiveHost {
 public:
  bool open_display() override {
    sleep_until(clock_ms() + 300);
    return true;
  }
};

TEST(LiveTimeline, OpeningTheDisplayTakesNoProgramTime) {
  SlowDisplayHost host;
  Timeline timeline(host, {keys_from("{at 100}k")});
  Framebuffer screen;
  KeyQueue keys;
  ASSERT_TRUE(timeline.open_display());
  EXPECT_EQ(timeline.now_ms(), 0u);
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'k');
  EXPECT_EQ(host.clock_ms(), 400u) << "the key of 100 ms comes 100 ms after the window opened";
}

TEST(LiveTimeline, ScriptedKeysComeAtTheirProgramTimeBesideTheKeyboard) {
  FakeLiveHost host;
  host.key_at(100, 'a');
  Timeline timeline(host, {keys_from("{at 250}b"), std::nullopt});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'a');
  EXPECT_EQ(host.clock_ms(), 100u);
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'b');
  EXPECT_EQ(timeline.now_ms(), 250u);
}

// Two waits around one drawing and a narration, told the same way on either host.
std::vector<PixelRecorder::Advance> advances_on(Host& host) {
  Timeline timeline(host, {});
  PixelRecorder observer(corner_pixel);
  timeline.add_observer(observer);
  Framebuffer screen;
  KeyQueue keys;
  screen.set(0, 0, 4);
  timeline.wait(screen, keys, 100);
  timeline.wait(screen, keys, 100);  // no move, no report
  timeline.narrate({.kind = Narration::Kind::kPass, .pass = 2});
  screen.set(0, 0, 5);
  timeline.wait(screen, keys, 250);
  timeline.finish(screen);
  EXPECT_EQ(observer.ended_ms, 250u);
  EXPECT_EQ(timeline.now_ms(), 250u) << "a narration takes no time";
  EXPECT_EQ(observer.narrations.size(), 1u);
  for (const auto& told : observer.narrations) {
    EXPECT_EQ(told.at_ms, 100u);
    EXPECT_EQ(told.narration.pass, 2);
  }
  // A live host reports as its clock goes, in pieces: joined, they must tell the same story.
  std::vector<PixelRecorder::Advance> joined;
  for (const auto& advance : observer.advances) {
    if (joined.empty()) {
      joined.push_back(advance);
      continue;
    }
    EXPECT_EQ(joined.back().to_ms, advance.from_ms) << "no gap, no overlap";
    if (joined.back().probe == advance.probe) {
      joined.back().to_ms = advance.to_ms;
    } else {
      joined.push_back(advance);
    }
  }
  return joined;
}

TEST(Timeline, ObserversHaveOneContractOnEveryHost) {
  HeadlessHost headless;
  FakeLiveHost live;
  const std::vector<PixelRecorder::Advance> expected = {{0, 100, 4}, {100, 250, 5}};
  EXPECT_EQ(advances_on(headless), expected);
  EXPECT_EQ(advances_on(live), expected);
}

TEST(Timeline, PresentsOnlyWhatChanged) {
  FakeLiveHost host;
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 10);
  screen.fill_row(7, 20, 30, 2);
  screen.set(600, 400, 4);
  screen.set(5, 9, 0);  // written, but black on black: no change to show
  timeline.wait(screen, keys, 20);
  timeline.wait(screen, keys, 30);  // nothing new: nothing presented
  ASSERT_EQ(host.presents.size(), 2u);
  EXPECT_EQ(host.presents[0].changed.rects(), std::vector<Rect>{Rect::whole_screen()})
      << "the first present is whole";
  EXPECT_EQ(host.presents[1].changed.rects(),
            (std::vector<Rect>{{20, 7, 30, 7}, {600, 400, 600, 400}}));
  EXPECT_EQ(host.presents[1].first_pixel, 2);
}

TEST(Timeline, PictureRequestSavesWhatIsShownAndSaysWhatBecameOfIt) {
  for (const bool saves : {true, false}) {
    FakeLiveHost host;
    host.control_at(40, kPause);
    host.control_at(60, {HostControl::Kind::kScreenshot});
    host.control_at(80, kPause);
    Timeline timeline(host, {});
    std::vector<std::uint8_t> saved;
    const std::string notice = saves ? "canal-1.png" : "canal-1.png: No space left on device";
    timeline.set_picture_saver([&](const Framebuffer& screen) {
      saved.push_back(screen.at(0, 0));
      return Timeline::SavedPicture{saves, notice};
    });
    Framebuffer screen;
    KeyQueue keys;
    screen.set(0, 0, 12);
    timeline.wait(screen, keys, 100);
    EXPECT_EQ(saved, std::vector<std::uint8_t>{12}) << "works while paused too";
    EXPECT_EQ(host.indications.back().notice, notice);
    EXPECT_EQ(host.indications.back().notice_failed, !saves) << notice;
    timeline.wait(screen, keys, 3500);
    EXPECT_EQ(host.indications.back().notice, "") << "the notice stands for three seconds";
  }
}

TEST(Timeline, TheEndOfTheHostEndsTheRunWithStatusZero) {
  FakeLiveHost host;
  host.control_at(10, {HostControl::Kind::kEnd});
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  try {
    timeline.wait(screen, keys, std::nullopt);
    FAIL() << "the run should have ended";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

// The runner guards the whole run and the session guards the program inside it: a signal that
// comes between the two ends the run all the same, and nothing that runs after it (the next run,
// a test in the same process) finds it.
TEST(Timeline, ASignalBeforeTheSessionsGuardEndsTheRun) {
  {
    const EndSignals runner;
    std::raise(SIGTERM);
    const EndSignals session;
    HeadlessHost host;
    Timeline timeline(host, {keys_from("{at 300}k"), std::nullopt});
    Framebuffer screen;
    KeyQueue keys;
    try {
      timeline.wait(screen, keys, 200);
      FAIL() << "the signal should have ended the run";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 128 + SIGTERM);
    }
  }
  EXPECT_EQ(requested_end_signal(), 0) << "forgotten with the outermost guard";
  const EndSignals next_run;
  EXPECT_EQ(requested_end_signal(), 0);
}

}  // namespace
