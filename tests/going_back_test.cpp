// Going back: a live run rebuilt to a program time, step forward and back between the frames of
// a recording, the passes and regulation steps as chapters, and --start-at; each against a
// headless run of the same keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/app/frame_recorder.h"
#include "platform/app/program_runner.h"
#include "platform/core/pc_keys.h"
#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "platform/run/virtual_host.h"
#include "src/driver/driver.h"
#include "tests/fake_live_host.h"
#include "tests/harness.h"

namespace {

using namespace platform;
using canal_test::FakeLiveHost;
using canal_test::keys_from;

bool same(const Framebuffer& a, const Framebuffer& b) {
  return std::memcmp(a.data(), b.data(), kScreenWidth * kScreenHeight) == 0;
}

// The screen of a headless run of `script` as it stands when program time first moves past
// `ms`: what --snapshot MS:FILE writes.
Framebuffer headless_screen_at(std::string_view script, std::uint64_t ms) {
  canal_test::HeadlessMachine run(script, ms);
  run.run_program();
  return run.machine.screen;
}

// The frames of a recording (what --record writes), whole.
class FrameList : public FrameEncoder {
 public:
  explicit FrameList(std::vector<Framebuffer>& frames, std::vector<std::uint64_t>* delays = nullptr)
      : frames_(frames), delays_(delays) {}
  void add_frame(const Framebuffer& picture, std::uint64_t delay_cs) override {
    frames_.push_back(picture);
    if (delays_ != nullptr) delays_->push_back(delay_cs);
  }
  bool finish(std::string&) override { return true; }

 private:
  std::vector<Framebuffer>& frames_;
  std::vector<std::uint64_t>* delays_;
};

// A live host that keeps what it shows, and a copy of it at every stop of a paused run.
class ShowingHost : public FakeLiveHost {
 public:
  void present(const Framebuffer& screen, const Region& changed) override {
    FakeLiveHost::present(screen, changed);
    for (const Rect& part : changed.rects())
      shown.copy_from(screen, part);
  }
  void locate(const Position& position) override {
    if (position.paused) stops.push_back({position, shown});
    located = position;
  }
  // The run stands while the timeline sleeps: paused, what it shows then is what stands.
  void sleep_until(std::optional<std::uint64_t> clock) override {
    if (located.paused) standing.push_back({located, shown});
    FakeLiveHost::sleep_until(clock);
  }
  void list_chapters(const std::vector<Chapter>& list) override { chapters = list; }
  bool lists_chapters() const override { return true; }
  void indicate(const Indication& indication) override {
    FakeLiveHost::indicate(indication);
    if (indication.paused) wheres.push_back(indication.where);
  }

  struct Stop {
    Position position;
    Framebuffer picture;
  };
  Framebuffer shown;
  std::vector<Stop> stops;     // at each paused place told, with the picture shown then
  std::vector<Stop> standing;  // at each sleep while paused
  Position located;
  std::vector<Chapter> chapters;
  std::vector<std::string> wheres;  // of every indication while paused
};

// Runs the program live with `script` and what the test has put on the host, until the host
// ends it.
void run_live(ShowingHost& host, std::string_view script, TimelineOptions options = {}) {
  options.script = keys_from(script);
  NoTerminal terminal;
  Session session(host, std::move(options), terminal);
  EXPECT_EQ(session.run(canal::main), 0);
}

HostControl seek(std::uint64_t ms) {
  return {.kind = HostControl::Kind::kSeek, .ms = ms};
}

constexpr std::string_view kHighFlow = "\\r28\\r";

// Seeks back and forth, past a pass boundary and onto the moment regulator 1 engages: each lands
// paused on the frame the headless run of the same keys shows at that time.
TEST(GoingBack, ASeekLandsOnTheHeadlessFrameOfItsTime) {
  const std::uint64_t targets[] = {2200, 0, 1, 21000, 600, 45000, 3000};
  ShowingHost host;
  host.control_at(700, {HostControl::Kind::kPause});
  std::uint64_t clock = 800;
  for (const std::uint64_t target : targets)
    host.control_at(clock += 100, seek(target));
  host.control_at(clock += 100, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow);
  ASSERT_EQ(host.stops.size(), std::size(targets) + 1) << "a pause, then one stop a seek";
  for (std::size_t i = 0; i < std::size(targets); ++i) {
    const auto& stop = host.stops[i + 1];
    EXPECT_EQ(stop.position.at_ms, targets[i]);
    EXPECT_TRUE(same(stop.picture, headless_screen_at(kHighFlow, targets[i])))
        << "the picture after the seek to " << targets[i];
  }
}

// The screens of a headless run of `script` as they stand when program time first moves past
// each of `times_ms` (what --snapshot writes), in one run; `also` watches the run too.
std::map<std::uint64_t, Framebuffer> headless_screens_at(std::string_view script,
                                                         std::set<std::uint64_t> times_ms,
                                                         ScreenObserver* also = nullptr) {
  class Taker : public ScreenObserver {
   public:
    explicit Taker(std::set<std::uint64_t> times) : times_(std::move(times)) {}
    void on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                    const Framebuffer& screen) override {
      for (auto t = times_.lower_bound(from_ms); t != times_.end() && *t < to_ms; ++t)
        taken.emplace(*t, screen);
    }
    void on_end(std::uint64_t, const Framebuffer& screen) override {
      for (const std::uint64_t t : times_)
        taken.emplace(t, screen);
    }
    std::map<std::uint64_t, Framebuffer> taken;

   private:
    std::set<std::uint64_t> times_;
  };
  const std::uint64_t last_ms = *times_ms.rbegin();
  Taker taker(std::move(times_ms));
  canal_test::HeadlessMachine run(script, last_ms + 1);
  run.session.add_observer(taker);
  if (also != nullptr) run.session.add_observer(*also);
  run.run_program();
  return std::move(taker.taken);
}

// Over a long run of three demonstrations (a key typed live ends the first), a seek to any moment
// lands on the headless frame of its time, however far back, and playing on from one is the run
// that never went back: going back takes the run up from the checkpoints kept on the way, more
// of them than are kept at once. The seeks stay after the typed key, which a seek to before it
// would forget, but the last.
TEST(GoingBack, OverALongRunEveryMomentComesBackExactly) {
  constexpr std::string_view kScript = "\\r20\\r{at 420000}\\r26\\r{at 700000}x{at 720000}\\r28\\r";
  const std::string same_keys =
      "\\r20\\r{at 400000}x{at 420000}\\r26\\r{at 700000}x{at 720000}\\r28\\r";
  const std::uint64_t targets[] = {850000, 415000, 701000, 400000, 899000, 600000,
                                   421000, 725000, 410000, 899900, 30000};
  ShowingHost host;
  host.key_at(400000, 'x');
  host.control_at(900000, {HostControl::Kind::kPause});
  std::uint64_t clock = 900000;
  for (const std::uint64_t target : targets)
    host.control_at(clock += 100, seek(target));
  host.control_at(clock += 100, seek(899900));
  host.control_at(clock += 100, {HostControl::Kind::kPause});
  host.control_at(clock += 7050, {HostControl::Kind::kPause});
  host.control_at(clock += 100, {HostControl::Kind::kEnd});
  run_live(host, kScript);
  ASSERT_EQ(host.stops.size(), std::size(targets) + 3);
  std::set<std::uint64_t> times(std::begin(targets), std::end(targets));
  times.insert(900000);
  const auto headless = headless_screens_at(same_keys, times);
  EXPECT_TRUE(same(host.stops[0].picture, headless.at(900000)));
  for (std::size_t i = 0; i < std::size(targets); ++i) {
    const auto& stop = host.stops[i + 1];
    EXPECT_EQ(stop.position.at_ms, targets[i]);
    EXPECT_TRUE(same(stop.picture, headless.at(targets[i])))
        << "the picture after the seek to " << targets[i];
  }
  // Gone back before the typed key, the run has a new future without it.
  const auto& played_on = host.stops.back();
  EXPECT_EQ(played_on.position.at_ms, 899900u + 7050);
  EXPECT_TRUE(same(played_on.picture, headless_screen_at(kScript, played_on.position.at_ms)));
}

// A run on a host that is not live keeps checkpoints only when it asks, and keeping them
// changes nothing of it; a fresh run that takes up any of them stands, there and later, exactly
// as the run from the start does: what the window of a comparison goes back by.
TEST(GoingBack, AHeadlessRunThatAsksKeepsCheckpointsToTakeUp) {
  constexpr std::string_view kScript = "\\r28\\r";
  constexpr std::uint64_t kUntil = 60000;
  NoTerminal terminal;
  VirtualHost plain_host;
  Session plain(plain_host, {.script = keys_from(kScript), .until_ms = kUntil}, terminal);
  plain.run(canal::main);
  EXPECT_EQ(plain.timeline().checkpoints().size(), 0u);
  VirtualHost keeping_host;
  Session keeping(keeping_host,
                  {.script = keys_from(kScript), .until_ms = kUntil, .keep_checkpoints = true},
                  terminal);
  keeping.run(canal::main);
  EXPECT_TRUE(same(keeping.machine().screen, plain.machine().screen));
  const auto checkpoints = keeping.timeline().checkpoints().all();
  ASSERT_GE(checkpoints.size(), 3u);
  for (const Checkpoint& from : checkpoints) {
    for (const std::uint64_t later : {from.at_ms, from.at_ms + 1700, from.at_ms + 9100}) {
      VirtualHost host;
      Session resumed(host, {.script = keys_from(kScript), .until_ms = later, .resume_from = &from},
                      terminal);
      resumed.run(canal::main);
      EXPECT_TRUE(same(resumed.machine().screen, headless_screen_at(kScript, later)))
          << "taken up at " << from.at_ms << ", at " << later;
    }
  }
}

// Random ways through a long run of three demonstrations: seeks anywhere, steps on and back,
// Page Up and Down, Home, playing on a while. Every place the run stands paused shows the
// headless frame of its time, whichever checkpoints it went back from.
class RandomWays : public testing::TestWithParam<unsigned> {};

TEST_P(RandomWays, EveryStopIsTheHeadlessFrameOfItsTime) {
  constexpr std::string_view kScript =
      "\\r20\\r{at 300000}x{at 310000}\\r26\\r{at 500000}x{at 510000}\\r28\\r";
  constexpr std::uint64_t kPlayedMs = 699000;
  std::mt19937 random(GetParam());
  ShowingHost host;
  host.control_at(kPlayedMs, {HostControl::Kind::kPause});
  std::uint64_t clock = kPlayedMs;
  for (int i = 0; i < 30; ++i) {
    clock += 100;
    switch (random() % 7) {
      case 0:
      case 1:
        host.control_at(clock, seek(random() % kPlayedMs));
        break;
      case 2:
        host.control_at(clock, {HostControl::Kind::kStepBack});
        break;
      case 3:
        host.control_at(clock, {HostControl::Kind::kStep});
        break;
      case 4:
        host.control_at(clock, {random() % 2 == 0 ? HostControl::Kind::kChapterBack
                                                  : HostControl::Kind::kChapterOn});
        break;
      case 5:
        host.control_at(clock, {HostControl::Kind::kPassStart});
        break;
      default:  // plays on for up to 30 s, and pauses again
        host.control_at(clock, {HostControl::Kind::kPause});
        clock += 1 + random() % 30000;
        host.control_at(clock, {HostControl::Kind::kPause});
    }
  }
  host.control_at(clock + 100, {HostControl::Kind::kEnd});
  run_live(host, kScript);
  ASSERT_GE(host.standing.size(), 20u);
  std::set<std::uint64_t> times;
  for (const auto& stop : host.standing)
    times.insert(stop.position.at_ms);
  const auto headless = headless_screens_at(kScript, times);
  for (std::size_t i = 0; i < host.standing.size(); ++i) {
    const auto& stop = host.standing[i];
    EXPECT_TRUE(same(stop.picture, headless.at(stop.position.at_ms)))
        << "standing " << i << " at " << stop.position.at_ms;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWays, testing::Values(1u, 2u, 3u));

// Keys typed live are typed again on the way back: the run after a seek is the headless run of
// the same keys at the same program times.
TEST(GoingBack, TypedKeysAreReplayedAtTheirTimes) {
  ShowingHost host;
  host.key_at(30000, 'x');  // ends the demonstration after its second pass: the menu
  host.control_at(50000, {HostControl::Kind::kPause});
  host.control_at(50100, seek(42000));
  host.control_at(50200, seek(25000));
  host.control_at(50300, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow);
  ASSERT_EQ(host.stops.size(), 3u);
  const std::string same_keys = std::string(kHighFlow) + "{at 30000}x";
  EXPECT_TRUE(same(host.stops[0].picture, headless_screen_at(same_keys, 50000)));
  EXPECT_TRUE(same(host.stops[1].picture, headless_screen_at(same_keys, 42000)));
  EXPECT_TRUE(same(host.stops[2].picture, headless_screen_at(same_keys, 25000)));
}

// From a seek, the run goes on with the frames of a run that never went back, at their times.
TEST(GoingBack, PlaysOnFromASeekAsIfItHadNeverGoneBack) {
  ShowingHost host;
  host.control_at(9000, {HostControl::Kind::kPause});
  host.control_at(9100, seek(2000));
  host.control_at(9200, {HostControl::Kind::kPause});  // resumes at program time 2000
  // Paused again between two of the program's moments, not on one: a pause at a moment comes
  // before what the program draws then.
  host.control_at(9200 + 5050, {HostControl::Kind::kPause});
  host.control_at(9200 + 5100, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow);
  ASSERT_EQ(host.stops.size(), 3u);
  EXPECT_EQ(host.stops[2].position.at_ms, 7050u);
  EXPECT_TRUE(same(host.stops[2].picture, headless_screen_at(kHighFlow, 7050)));
}

// A recording of a window run holds what was shown, in order: after a seek back it goes on with
// the frame gone back to, and its time with the time shown, never back.
TEST(GoingBack, ARecordingHoldsWhatWasShownInOrder) {
  ShowingHost host;
  host.control_at(5050, {HostControl::Kind::kPause});
  host.control_at(5100, seek(2200));
  host.control_at(5200, {HostControl::Kind::kPause});  // on from 2200 for a second
  host.control_at(6200, {HostControl::Kind::kEnd});
  std::vector<Framebuffer> frames;
  std::vector<std::uint64_t> delays;
  FrameRecorder recorder(std::make_unique<FrameList>(frames, &delays), {});
  NoTerminal terminal;
  Session session(host, {.script = keys_from(kHighFlow)}, terminal);
  session.add_observer(recorder);
  session.run(canal::main);
  std::string error;
  recorder.close(0, error);
  std::uint32_t shown_cs = 0;
  for (std::size_t i = 0; i + 1 < delays.size(); ++i)
    shown_cs += delays[i];
  EXPECT_EQ(shown_cs, (5050 + 1000) / 10) << "the time shown, without the pauses";
  const Framebuffer before = headless_screen_at(kHighFlow, 5050);
  const Framebuffer back = headless_screen_at(kHighFlow, 2200);
  const auto at_seek = std::find_if(frames.begin(), frames.end(),
                                    [&](const Framebuffer& frame) { return same(frame, before); });
  ASSERT_NE(at_seek, frames.end());
  ASSERT_NE(at_seek + 1, frames.end());
  EXPECT_TRUE(same(at_seek[1], back)) << "the frame gone back to comes next";
}

// A recording of a run opened at a moment holds the span of program time its --record-from and
// --record-to name: the headless recording of that span, frame for frame and delay for delay.
TEST(GoingBack, ARecordingOfARunOpenedAtAMomentHoldsItsProgramTimes) {
  const struct {
    std::uint64_t start_at, from, to;
  } cases[] = {{5000, 6000, 8000}, {9000, 9500, 12000}, {2200, 2200, 4000}};
  for (const auto& c : cases) {
    const RecordingOptions span{.from_ms = c.from, .to_ms = c.to};
    std::vector<Framebuffer> headless_frames;
    std::vector<std::uint64_t> headless_delays;
    FrameRecorder headless_recorder(std::make_unique<FrameList>(headless_frames, &headless_delays),
                                    span);
    canal_test::HeadlessMachine headless(kHighFlow, c.to + 1000);
    headless.session.add_observer(headless_recorder);
    headless.run_program();
    std::string error;
    headless_recorder.close(0, error);

    ShowingHost host;
    host.control_at(10, {HostControl::Kind::kPause});  // plays on from where it opened
    host.control_at(10 + (c.to - c.start_at) + 1000, {HostControl::Kind::kEnd});
    std::vector<Framebuffer> frames;
    std::vector<std::uint64_t> delays;
    FrameRecorder recorder(std::make_unique<FrameList>(frames, &delays), span);
    NoTerminal terminal;
    Session session(host, {.script = keys_from(kHighFlow), .start_at_ms = c.start_at}, terminal);
    session.add_observer(recorder);
    session.run(canal::main);
    recorder.close(0, error);

    const std::string what = "--start-at " + std::to_string(c.start_at);
    EXPECT_EQ(delays, headless_delays) << what;
    ASSERT_EQ(frames.size(), headless_frames.size()) << what;
    for (std::size_t i = 0; i < frames.size(); ++i)
      EXPECT_TRUE(same(frames[i], headless_frames[i])) << what << ", frame " << i;
  }
}

// Where Step stops in a headless run of `script` up to `until_ms`, with the picture there: each
// change of the picture that stands program time, and each start of a pass.
struct StepStop {
  std::uint64_t at_ms;
  Framebuffer picture;
};

class StepStopsOf : public ScreenObserver {
 public:
  void on_advance(std::uint64_t from_ms, std::uint64_t, const Framebuffer& screen) override {
    const bool changed = stops.empty() || !same(screen, stops.back().picture);
    if (changed || pass_begun_) stops.push_back({from_ms, screen});
    pass_begun_ = false;
  }
  void on_narration(std::uint64_t, const Narration& narration) override {
    pass_begun_ |= narration.kind == Narration::Kind::kPass;
  }
  void on_end(std::uint64_t, const Framebuffer&) override {}
  std::vector<StepStop> stops;

 private:
  bool pass_begun_ = false;  // the next advance begins at a pass start
};

std::vector<StepStop> step_stops(std::string_view script, std::uint64_t until_ms) {
  StepStopsOf told;
  canal_test::HeadlessMachine run(script, until_ms);
  run.session.add_observer(told);
  run.run_program();
  return std::move(told.stops);
}

// Step and Step back go through the frames of the headless run of the same keys and the starts
// of its passes, over the ends of passes, the end of the demonstration and the menu; Step back
// at the first frame stays there.
struct StepCase {
  std::string_view script;
  std::uint64_t until_ms;  // past the menu's coming back
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, GoThroughTheFramesAndThePassStarts) {
  const std::string script(GetParam().script);
  const std::vector<StepStop> expected = step_stops(script, GetParam().until_ms);
  const std::size_t count = expected.size();
  ShowingHost host;
  host.control_at(1, {HostControl::Kind::kPause});  // on the first frame
  std::uint64_t clock = 1;
  for (std::size_t i = 1; i < count; ++i)
    host.control_at(clock += 10, {HostControl::Kind::kStep});
  for (std::size_t i = 0; i < count; ++i)  // one more than there are stops before
    host.control_at(clock += 10, {HostControl::Kind::kStepBack});
  host.control_at(clock += 10, {HostControl::Kind::kEnd});
  run_live(host, script);
  // The stops: the pause, each step forward, then each step back; the last back stays.
  ASSERT_EQ(host.stops.size(), 2 * count - 1);
  for (std::size_t i = 1; i < host.stops.size(); ++i) {
    const std::size_t want = i < count ? i : 2 * count - 2 - i;
    EXPECT_EQ(host.stops[i].position.at_ms, expected[want].at_ms) << "stop " << i;
    EXPECT_TRUE(same(host.stops[i].picture, expected[want].picture)) << "stop " << i;
  }
  EXPECT_TRUE(same(host.shown, expected.front().picture));
}

// Each flow class, with a key that ends the demonstration: over the passes' boundaries (a
// normal-flow pass is 0.6 s, its picture standing still after the first 0.4 s, and its scheme
// redrawn at each start stands no time) and back in the menu.
INSTANTIATE_TEST_SUITE_P(FlowClasses, Steps,
                         ::testing::Values(StepCase{"\\r20\\r{at 20000}x", 30000},
                                           StepCase{"\\r26\\r{at 2000}x", 4000},
                                           StepCase{"\\r28\\r{at 12000}x", 25000}));

// Where the picture stands still for the rest of the pass, Step goes to the start of the next
// pass at once, and on to the one after: it never runs on unseen.
TEST(GoingBack, StepWhereThePictureStandsStillGoesToTheNextPass) {
  constexpr std::string_view kNormalFlow = "\\r26\\r";
  canal_test::HeadlessMachine headless(kNormalFlow, 5000);
  canal_test::Recorder<> told;
  headless.session.add_observer(told);
  headless.run_program();
  std::vector<std::uint64_t> passes;
  for (const auto& t : told.narrations) {
    if (t.narration.kind == Narration::Kind::kPass) passes.push_back(t.at_ms);
  }
  ASSERT_GE(passes.size(), 3u);
  const std::uint64_t paused_at = passes[0] + 400;
  ASSERT_LT(paused_at, passes[1]);
  ShowingHost host;
  host.control_at(paused_at, {HostControl::Kind::kPause});
  host.control_at(paused_at + 10, {HostControl::Kind::kStep});
  host.control_at(paused_at + 20, {HostControl::Kind::kStep});
  host.control_at(paused_at + 30, {HostControl::Kind::kEnd});
  run_live(host, kNormalFlow);
  ASSERT_EQ(host.stops.size(), 3u);
  EXPECT_EQ(host.stops[0].position.at_ms, paused_at);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(host.stops[i].position.at_ms, passes[i]) << "step " << i;
    EXPECT_EQ(host.stops[i].position.pass, static_cast<int>(i) + 1) << "step " << i;
    EXPECT_TRUE(same(host.stops[i].picture, headless_screen_at(kNormalFlow, passes[i])));
  }
}

// Page Down goes to each next pass or regulation step, Page Up and Home back; each stop is the
// headless frame at the time of that narration.
TEST(GoingBack, PassesAndStepsAreChapters) {
  canal_test::HeadlessMachine headless(kHighFlow, 45000);
  canal_test::Recorder<> told;
  headless.session.add_observer(told);
  headless.run_program();
  constexpr std::uint64_t kPausedAt = 100;
  // The passes and steps after the pause; those of one moment are one place to go to.
  std::vector<canal_test::Recorder<>::Told> marks;
  for (const auto& t : told.narrations) {
    const bool mark =
        t.narration.kind == Narration::Kind::kPass || t.narration.kind == Narration::Kind::kStep;
    if (mark && t.at_ms > kPausedAt && (marks.empty() || marks.back().at_ms != t.at_ms))
      marks.push_back(t);
  }
  ASSERT_GT(marks.size(), 4u);
  ASSERT_EQ(marks[0].narration.kind, Narration::Kind::kStep) << "the first pass began before";
  std::uint64_t pass_start = 0;
  for (const auto& t : told.narrations) {
    if (t.narration.kind == Narration::Kind::kPass && t.at_ms <= marks[2].at_ms)
      pass_start = t.at_ms;
  }
  ShowingHost host;
  host.control_at(kPausedAt, {HostControl::Kind::kPause});
  std::uint64_t clock = kPausedAt;
  for (std::size_t i = 0; i < 4; ++i)
    host.control_at(clock += 10, {HostControl::Kind::kChapterOn});
  host.control_at(clock += 10, {HostControl::Kind::kChapterBack});
  host.control_at(clock += 10, {HostControl::Kind::kPassStart});
  host.control_at(clock += 10, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow);
  const std::uint64_t expected[] = {marks[0].at_ms, marks[1].at_ms, marks[2].at_ms,
                                    marks[3].at_ms, marks[2].at_ms, pass_start};
  ASSERT_EQ(host.stops.size(), std::size(expected) + 1);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(host.stops[i + 1].position.at_ms, expected[i]) << "stop " << i;
    EXPECT_TRUE(same(host.stops[i + 1].picture, headless_screen_at(kHighFlow, expected[i])));
  }
  EXPECT_EQ(host.stops.back().position.pass, 1);
  EXPECT_EQ(host.stops.back().position.pass_start_ms, pass_start);
}

// Past the last step of a pass, Page Down goes to the start of the next pass.
TEST(GoingBack, PageDownPastThePassGoesToTheNextPass) {
  canal_test::HeadlessMachine headless(kHighFlow, 45000);
  canal_test::Recorder<> told;
  headless.session.add_observer(told);
  headless.run_program();
  std::uint64_t second_pass = 0;
  for (const auto& t : told.narrations) {
    if (t.narration.kind == Narration::Kind::kPass && t.narration.pass == 2) {
      second_pass = t.at_ms;
      break;
    }
  }
  ASSERT_GT(second_pass, 1u);
  ShowingHost host;
  host.control_at(100, seek(second_pass - 1));  // in the last step that takes time
  host.control_at(200, {HostControl::Kind::kChapterOn});
  host.control_at(300, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow);
  ASSERT_FALSE(host.stops.empty());
  EXPECT_EQ(host.stops.back().position.at_ms, second_pass);
  EXPECT_EQ(host.stops.back().position.pass, 2);
  EXPECT_TRUE(same(host.stops.back().picture, headless_screen_at(kHighFlow, second_pass)));
}

// --start-at opens the run paused at its time, on the headless frame, and says where it stands.
TEST(GoingBack, StartAtOpensPausedOnTheHeadlessFrame) {
  ShowingHost host;
  host.control_at(0, {HostControl::Kind::kLanguage, 1.0, "en"});
  host.control_at(100, {HostControl::Kind::kStep});
  host.control_at(200, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow, {.start_at_ms = 2200});
  ASSERT_EQ(host.stops.size(), 2u);
  EXPECT_EQ(host.stops[0].position.at_ms, 2200u);
  EXPECT_TRUE(same(host.stops[0].picture, headless_screen_at(kHighFlow, 2200)));
  // Where it stands, in seconds of the pass to a tenth, after opening and after the step.
  for (const auto& stop : {host.stops.front(), host.stops.back()}) {
    const std::uint64_t into_pass = stop.position.at_ms - stop.position.pass_start_ms;
    const std::string where = "Paused at " + std::to_string(into_pass / 1000) + "." +
                              std::to_string(into_pass / 100 % 10) + " s of pass 1";
    EXPECT_NE(std::find(host.wheres.begin(), host.wheres.end(), where), host.wheres.end()) << where;
  }
}

// Step back, then Step: the same frame again, from a moment opened at and from a frame stepped to.
TEST(GoingBack, StepBackThenStepReturnsToTheSameFrame) {
  ShowingHost host;
  host.control_at(100, {HostControl::Kind::kStepBack});
  host.control_at(200, {HostControl::Kind::kStep});
  host.control_at(300, {HostControl::Kind::kStep});
  host.control_at(400, {HostControl::Kind::kStepBack});
  host.control_at(500, {HostControl::Kind::kStep});
  host.control_at(600, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow, {.start_at_ms = 2250});
  ASSERT_EQ(host.stops.size(), 6u);
  EXPECT_FALSE(same(host.stops[1].picture, host.stops[0].picture)) << "back is another frame";
  EXPECT_TRUE(same(host.stops[2].picture, host.stops[0].picture));
  EXPECT_FALSE(same(host.stops[3].picture, host.stops[2].picture));
  EXPECT_TRUE(same(host.stops[4].picture, host.stops[2].picture));
  EXPECT_TRUE(same(host.stops[5].picture, host.stops[3].picture));
  EXPECT_EQ(host.stops[5].position.at_ms, host.stops[3].position.at_ms);
}

// A pause that lands on the due time of a frame shows that frame, as the headless run does at
// that time; the run opened at that moment (what a link to it opens) shows it too.
TEST(GoingBack, APauseOnAFramesDueTimeShowsThatFrame) {
  const std::vector<StepStop> frames = step_stops(kHighFlow, 3000);
  ASSERT_GE(frames.size(), 6u);
  for (const std::size_t frame : {std::size_t{2}, frames.size() / 2, frames.size() - 2}) {
    const StepStop& due = frames[frame];
    ASSERT_GT(due.at_ms, 0u);
    ShowingHost paused;
    paused.control_at(due.at_ms, {HostControl::Kind::kPause});
    paused.control_at(due.at_ms + 10, {HostControl::Kind::kEnd});
    run_live(paused, kHighFlow);
    ASSERT_EQ(paused.stops.size(), 1u) << "frame " << frame;
    EXPECT_EQ(paused.stops[0].position.at_ms, due.at_ms) << "frame " << frame;
    // What the host shows while paused there: the frame drawn at the moment the pause came.
    EXPECT_TRUE(same(paused.shown, due.picture)) << "frame " << frame;
    EXPECT_TRUE(same(paused.shown, headless_screen_at(kHighFlow, due.at_ms)));
    ShowingHost opened;
    opened.control_at(10, {HostControl::Kind::kEnd});
    run_live(opened, kHighFlow, {.start_at_ms = paused.stops[0].position.at_ms});
    ASSERT_EQ(opened.stops.size(), 1u) << "frame " << frame;
    EXPECT_TRUE(same(opened.shown, paused.shown)) << "frame " << frame;
  }
}

// Where each pass of a run begins.
class PassStarts : public ScreenObserver {
 public:
  void on_advance(std::uint64_t, std::uint64_t, const Framebuffer&) override {}
  void on_end(std::uint64_t, const Framebuffer&) override {}
  void on_narration(std::uint64_t at_ms, const Narration& narration) override {
    if (narration.kind == Narration::Kind::kPass) starts.push_back(at_ms);
  }
  std::vector<std::uint64_t> starts;
};

// A pause that lands on the start of a pass, where the program looks at the keyboard between
// the wait that ends there and drawing the pass's first frame, shows that frame too.
TEST(GoingBack, APauseOnAPassStartShowsItsFirstFrame) {
  for (const std::string_view script : {"\\r20\\r", "\\r26\\r", "\\r28\\r"}) {
    PassStarts passes;
    canal_test::HeadlessMachine headless(script, 70000);
    headless.session.add_observer(passes);
    headless.run_program();
    ASSERT_GE(passes.starts.size(), 3u) << script;
    for (std::size_t pass = 1; pass < 3; ++pass) {
      const std::uint64_t at_ms = passes.starts[pass];
      ShowingHost host;
      host.control_at(at_ms, {HostControl::Kind::kPause});
      host.control_at(at_ms + 10, {HostControl::Kind::kEnd});
      run_live(host, script);
      ASSERT_FALSE(host.standing.empty());
      EXPECT_EQ(host.standing.back().position.at_ms, at_ms) << script << " pass " << pass + 1;
      EXPECT_TRUE(same(host.standing.back().picture, headless_screen_at(script, at_ms)))
          << script << " pass " << pass + 1 << " at " << at_ms;
    }
  }
}

// Opening an hour into a demonstration, whose passes repeat, goes on from a later pass instead of
// playing those between: the picture, the pass it names and every place the run then stands
// (a step, a step back, Page Up, playing on) are those of the headless run of the same keys.
TEST(GoingBack, OpeningAnHourInIsTheHeadlessRunThere) {
  constexpr std::uint64_t kHoursMs = 60 * 60 * 1000 + 250;
  for (const std::string_view script : {"\\r20\\r", "\\r26\\r", "\\r28\\r"}) {
    ShowingHost host;
    host.control_at(100, {HostControl::Kind::kStep});
    host.control_at(200, {HostControl::Kind::kStepBack});
    host.control_at(300, {HostControl::Kind::kChapterBack});
    host.control_at(350, {HostControl::Kind::kPassStart});
    host.control_at(400, {HostControl::Kind::kPause});
    host.control_at(25000, {HostControl::Kind::kPause});
    host.control_at(25100, {HostControl::Kind::kEnd});
    run_live(host, script, {.start_at_ms = kHoursMs});
    ASSERT_GE(host.standing.size(), 5u) << script;
    EXPECT_EQ(host.standing.front().position.at_ms, kHoursMs) << script;
    std::set<std::uint64_t> times;
    for (const auto& stop : host.standing)
      times.insert(stop.position.at_ms);
    PassStarts passes;  // of the headless run, to know which pass each place is in
    const auto headless = headless_screens_at(script, times, &passes);
    for (const auto& stop : host.standing) {
      const std::uint64_t at = stop.position.at_ms;
      EXPECT_TRUE(same(stop.picture, headless.at(at))) << script << " at " << at;
      const auto pass = std::upper_bound(passes.starts.begin(), passes.starts.end(), at);
      EXPECT_EQ(stop.position.pass, pass - passes.starts.begin()) << script << " at " << at;
      EXPECT_EQ(stop.position.pass_start_ms, *std::prev(pass)) << script << " at " << at;
    }
  }
}

// A program that ends before the moment asked for shows nothing, and the run says so; a run
// that ends otherwise on its way there (no display, a signal) does not blame the program.
class NoDisplayHost : public ShowingHost {
 public:
  bool open_display() override { return false; }
};

TEST(GoingBack, StartAtPastTheProgramsEndSaysSo) {
  const struct {
    const char* what;
    bool display;
    void (*program)();
    std::string_view said;
  } cases[] = {
      {"the program leaves at once", true, [] { canal::main(); },
       "canal: the program ended at 0 ms, before --start-at 5000\n"},
      {"no display", false, [] { canal::main(); }, ""},
      {"a signal on the way", true,
       [] {
         std::raise(SIGTERM);
         canal::main();
       },
       ""},
  };
  for (const auto& c : cases) {
    ShowingHost with_display;
    NoDisplayHost without_display;
    ShowingHost& host = c.display ? with_display : without_display;
    CommandLine command;
    command.keys = keys_from("\\e");  // leaves the title and, as the menu's first key, the program
    command.start_at_ms = 5000;
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    run_command_on(host, command, c.program, out, err, in);
    EXPECT_TRUE(host.presents.empty()) << c.what;
    EXPECT_EQ(err.str(), c.said) << c.what;
  }
}

// On its way to a moment, the run looks at the host: closing the window ends it there, with
// nothing shown, instead of after the whole way; the host's other requests wait for the landing.
TEST(GoingBack, TheHostCanEndTheRunOnItsWayToAMoment) {
  ShowingHost ended;
  ended.control_at(0, {HostControl::Kind::kEnd});
  run_live(ended, kHighFlow, {.start_at_ms = 600000});
  EXPECT_TRUE(ended.presents.empty()) << "ended before it got there";
  EXPECT_TRUE(ended.stops.empty());
  ShowingHost waiting;
  waiting.control_at(0, seek(2200));  // taken on the way, done once there
  waiting.control_at(10, {HostControl::Kind::kEnd});
  run_live(waiting, kHighFlow, {.start_at_ms = 600000});
  ASSERT_EQ(waiting.stops.size(), 2u);
  EXPECT_EQ(waiting.stops[0].position.at_ms, 600000u);
  EXPECT_EQ(waiting.stops[1].position.at_ms, 2200u);
  EXPECT_TRUE(same(waiting.shown, headless_screen_at(kHighFlow, 2200)));
}

// The chapters of the running pass, played out to its end, for a seek bar.
TEST(GoingBack, TheHostGetsTheChaptersOfThePassToItsEnd) {
  ShowingHost host;
  host.control_at(100, {HostControl::Kind::kPause});
  host.control_at(200, {HostControl::Kind::kChapters});
  host.control_at(300, {HostControl::Kind::kEnd});
  run_live(host, kHighFlow);
  canal_test::HeadlessMachine headless(kHighFlow, 45000);
  canal_test::Recorder<> told;
  headless.session.add_observer(told);
  headless.run_program();
  std::vector<std::uint64_t> pass_one;  // its passes and steps up to the second pass
  std::optional<std::uint64_t> second_pass;
  for (const auto& t : told.narrations) {
    if (t.narration.kind == Narration::Kind::kPass && t.narration.pass == 2) {
      second_pass = t.at_ms;
      break;
    }
    if (t.narration.kind == Narration::Kind::kPass || t.narration.kind == Narration::Kind::kStep)
      pass_one.push_back(t.at_ms);
  }
  ASSERT_TRUE(second_pass);
  ASSERT_EQ(host.chapters.size(), pass_one.size() + 1);
  for (std::size_t i = 0; i < pass_one.size(); ++i)
    EXPECT_EQ(host.chapters[i].at_ms, pass_one[i]);
  EXPECT_EQ(host.chapters.front().kind, Chapter::Kind::kPass);
  EXPECT_EQ(host.chapters.back().kind, Chapter::Kind::kEnd);
  EXPECT_EQ(host.chapters.back().at_ms, *second_pass);
}

// A key costs an entry of the log, not a frame: an hour of typing stays small.
TEST(GoingBack, TheInputLogKeepsOneEntryAKey) {
  ShowingHost host;
  for (std::uint64_t at = 1000; at <= 10000; at += 1000)
    host.key_at(at, 'x');
  host.control_at(10500, {HostControl::Kind::kEnd});
  NoTerminal terminal;
  Session session(host, {}, terminal);
  session.run(canal::main);
  EXPECT_EQ(session.timeline().input_log().entries().size(), 10u);
  EXPECT_LE(sizeof(InputLog::Entry), 24u);
}

}  // namespace

// Where a run stands names its demonstration's Q as typed, so that a link to the moment can type
// it again; outside a demonstration it names none.
TEST(GoingBack, ThePositionNamesTheDemonstrationsQ) {
  const struct {
    std::string_view script;
    std::string q;
  } cases[] = {{"\\r28\\r", "28"}, {"\\r26.5\\r", "26.5"}, {"\\r-5\\r", "-5"}, {"", ""}};
  for (const auto& c : cases) {
    ShowingHost host;
    host.control_at(100, {HostControl::Kind::kPause});
    host.control_at(110, {HostControl::Kind::kEnd});
    run_live(host, c.script);
    ASSERT_FALSE(host.stops.empty()) << c.script;
    EXPECT_EQ(host.stops.back().position.q, c.q) << c.script;
    EXPECT_EQ(host.stops.back().position.pass, c.q.empty() ? 0 : 1) << c.script;
  }
}

// A key ends the demonstration after its pass: paused in the menu, Step back goes to the pass's
// last frame and Step comes back to the menu, whether the key was typed or scripted.
TEST(GoingBack, StepBackFromTheMenuAndOnAgain) {
  const std::string scripted = "\\r28\\r{at 9000}x";
  for (const bool typed : {true, false}) {
    ShowingHost host;
    if (typed) host.key_at(9000, 'x');
    host.control_at(10547, {HostControl::Kind::kPause});
    host.control_at(10550, {HostControl::Kind::kStepBack});
    host.control_at(10560, {HostControl::Kind::kStep});
    host.control_at(10570, {HostControl::Kind::kEnd});
    run_live(host, typed ? kHighFlow : scripted);
    ASSERT_EQ(host.stops.size(), 3u) << (typed ? "typed" : "scripted");
    const std::uint64_t expected[] = {10547, 10300, 10500};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      EXPECT_EQ(host.stops[i].position.at_ms, expected[i]) << "stop " << i << ", typed " << typed;
      EXPECT_TRUE(same(host.stops[i].picture, headless_screen_at(scripted, expected[i])))
          << "stop " << i << ", typed " << typed;
    }
  }
}
