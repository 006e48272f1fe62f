// The one wait loop of every host: program time, scripted keys, stops, observers, pause, step,
// speed and pictures, on the headless host's virtual clock and on a fake live clock.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/run/key_script.h"
#include "platform/run/timeline.h"
#include "tests/harness.h"

namespace {

using namespace platform;
using canal_test::keys_from;

// Tells what it saw: each advance with the pixel (0, 0) of the screen, and the end.
class RecordingObserver : public ScreenObserver {
 public:
  struct Advance {
    std::uint64_t from, to;
    std::uint8_t pixel;
    bool operator==(const Advance&) const = default;
  };
  void on_advance(std::uint64_t from, std::uint64_t to, const Framebuffer& screen) override {
    advances.push_back({from, to, screen.at(0, 0)});
  }
  void on_end(std::uint64_t end_ms, const Framebuffer&) override { ended_at = end_ms; }

  std::vector<Advance> advances;
  std::optional<std::uint64_t> ended_at;
};

TEST(HeadlessTimeline, DelayAdvancesTheClockAndDeliversDueKeys) {
  HeadlessHost host;
  Timeline timeline(host, {keys_from("{at 300}k")});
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
  Timeline timeline(host, {keys_from("{at 5000}k")});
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
  RecordingObserver observer;
  timeline.add_observer(observer);
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 1000);  // reaching the limit is not passing it
  EXPECT_THROW(timeline.wait(screen, keys, 1001), ProgramExit);
  EXPECT_EQ(timeline.stop().text(), "time limit reached");
  timeline.finish(screen);
  EXPECT_EQ(observer.advances.back().to, 1000u) << "time never passes the limit";
  EXPECT_EQ(observer.ended_at, 1000u);
  HeadlessHost other;
  Timeline unlimited(other, {keys_from("{at 10}a")});
  EXPECT_EQ(unlimited.limit_ms(), 10u + 3600000u) << "one hour after the last key";
}

// A live host whose clock moves only when the timeline sleeps, with requests and keys that
// arrive at chosen clock times. Remembers what was presented and indicated.
class FakeLiveHost : public Host {
 public:
  bool open_display() override { return true; }
  std::uint64_t clock_ms() override { return clock_; }
  bool is_live() const override { return true; }
  void present(const Framebuffer& screen, const Rect& changed) override {
    presents.push_back({clock_, changed, screen.at(changed.left, changed.top)});
  }
  void collect(HostInput& input) override {
    for (auto it = arrivals_.begin(); it != arrivals_.end() && it->first <= clock_;) {
      for (const auto& event : it->second) {
        if (event.is_key) {
          input.key(event.code);
        } else {
          input.control(event.control);
        }
      }
      it = arrivals_.erase(it);
    }
  }
  // Jumps to the requested time, or to the next arrival when that comes first.
  void sleep_until(std::uint64_t clock) override {
    std::uint64_t target = std::max(clock, clock_);
    if (!arrivals_.empty() && arrivals_.begin()->first > clock_) {
      target = std::min(target, arrivals_.begin()->first);
    }
    clock_ = target;
  }
  void indicate(const Indication& indication) override { indications.push_back(indication); }

  void key_at(std::uint64_t clock, std::uint8_t code) {
    arrivals_[clock].push_back({true, code, {HostControl::Kind::kPause}});
  }
  void control_at(std::uint64_t clock, HostControl control) {
    arrivals_[clock].push_back({false, 0, control});
  }

  struct Present {
    std::uint64_t clock;
    Rect changed;
    std::uint8_t first_pixel;
  };
  std::vector<Present> presents;
  std::vector<Indication> indications;

 private:
  std::uint64_t clock_ = 0;
  std::map<std::uint64_t, std::vector<HostInput::Event>> arrivals_;
};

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

TEST(LiveTimeline, ScriptedKeysComeAtTheirProgramTimeBesideTheKeyboard) {
  FakeLiveHost host;
  host.key_at(100, 'a');
  Timeline timeline(host, {keys_from("{at 250}b")});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'a');
  EXPECT_EQ(host.clock_ms(), 100u);
  timeline.wait(screen, keys, std::nullopt);
  EXPECT_EQ(keys.pop(), 'b');
  EXPECT_EQ(timeline.now_ms(), 250u);
}

// Two waits around one drawing, told the same way on either host.
std::vector<RecordingObserver::Advance> advances_on(Host& host) {
  Timeline timeline(host, {});
  RecordingObserver observer;
  timeline.add_observer(observer);
  Framebuffer screen;
  KeyQueue keys;
  screen.set(0, 0, 4);
  timeline.wait(screen, keys, 100);
  timeline.wait(screen, keys, 100);  // no move, no report
  screen.set(0, 0, 5);
  timeline.wait(screen, keys, 250);
  timeline.finish(screen);
  EXPECT_EQ(observer.ended_at, 250u);
  // A live host reports as its clock goes, in pieces: joined, they must tell the same story.
  std::vector<RecordingObserver::Advance> joined;
  for (const auto& advance : observer.advances) {
    if (!joined.empty()) {
      EXPECT_EQ(joined.back().to, advance.from) << "no gap, no overlap";
    }
    if (!joined.empty() && joined.back().pixel == advance.pixel) {
      joined.back().to = advance.to;
    } else {
      joined.push_back(advance);
    }
  }
  return joined;
}

TEST(Timeline, ObserversHaveOneContractOnEveryHost) {
  HeadlessHost headless;
  FakeLiveHost live;
  const std::vector<RecordingObserver::Advance> expected = {{0, 100, 4}, {100, 250, 5}};
  EXPECT_EQ(advances_on(headless), expected);
  EXPECT_EQ(advances_on(live), expected);
}

TEST(Timeline, PresentsOnlyTheRectangleThatChanged) {
  FakeLiveHost host;
  Timeline timeline(host, {});
  Framebuffer screen;
  KeyQueue keys;
  timeline.wait(screen, keys, 10);
  screen.fill_row(7, 20, 30, 2);
  screen.set(5, 9, 0);  // written, but black on black: no change to show
  timeline.wait(screen, keys, 20);
  timeline.wait(screen, keys, 30);  // nothing new: nothing presented
  ASSERT_EQ(host.presents.size(), 2u);
  EXPECT_EQ(host.presents[0].changed, Rect::whole_screen()) << "the first present is whole";
  EXPECT_EQ(host.presents[1].changed, (Rect{20, 7, 30, 7}));
  EXPECT_EQ(host.presents[1].first_pixel, 2);
}

TEST(Timeline, PictureRequestSavesWhatIsShownAndSaysItsName) {
  FakeLiveHost host;
  host.control_at(40, kPause);
  host.control_at(60, {HostControl::Kind::kScreenshot});
  host.control_at(80, kPause);
  Timeline timeline(host, {});
  std::vector<std::uint8_t> saved;
  timeline.set_picture_saver([&](const Framebuffer& screen) -> std::optional<std::string> {
    saved.push_back(screen.at(0, 0));
    return "canal-1.png";
  });
  Framebuffer screen;
  KeyQueue keys;
  screen.set(0, 0, 12);
  timeline.wait(screen, keys, 100);
  EXPECT_EQ(saved, std::vector<std::uint8_t>{12}) << "works while paused too";
  EXPECT_EQ(host.indications.back().notice, "canal-1.png");
  timeline.wait(screen, keys, 3500);
  EXPECT_EQ(host.indications.back().notice, "") << "the name stands for three seconds";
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

}  // namespace
