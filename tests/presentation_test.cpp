// Presenting the screen to a host and telling the observers, from plain screens and times.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/run/presentation.h"
#include "tests/fake_live_host.h"
#include "tests/harness.h"

namespace {

using platform::Framebuffer;
using platform::ObserverTimes;
using platform::Presentation;

TEST(Presentation, PresentsOnlyWhatDiffersFromWhatTheHostShows) {
  canal_test::FakeLiveHost host;
  Presentation presentation(host, true);
  Framebuffer screen;
  EXPECT_TRUE(presentation.present_if_changed(screen)) << "the first present is the whole";
  ASSERT_EQ(host.presents.size(), 1u);
  EXPECT_EQ(host.presents[0].changed.pixels(), 640u * 480u);
  EXPECT_FALSE(presentation.present_if_changed(screen)) << "nothing drawn since";
  screen.set(10, 20, 4);
  EXPECT_TRUE(presentation.present_if_changed(screen));
  ASSERT_EQ(host.presents.size(), 2u);
  EXPECT_EQ(host.presents[1].changed.pixels(), 1u);
  EXPECT_EQ(presentation.presented()->at(10, 20), 4);
  screen.set(10, 20, 4);  // drawn again, the same
  EXPECT_FALSE(presentation.present_if_changed(screen));
  EXPECT_EQ(host.presents.size(), 2u);
}

TEST(Presentation, AFreshScreenIsComparedWhole) {
  canal_test::FakeLiveHost host;
  Presentation presentation(host, true);
  Framebuffer shown;
  shown.set(5, 5, 2);
  presentation.present_if_changed(shown);
  Framebuffer fresh;  // a fresh program's, its changes not marked against what is shown
  fresh.set(5, 5, 2);
  fresh.take_changed();
  fresh.set(600, 400, 9);
  fresh.take_changed();
  presentation.present_whole(fresh);
  ASSERT_EQ(host.presents.size(), 2u);
  EXPECT_EQ(host.presents[1].changed.pixels(), 1u) << "only the pixel that differs";
  presentation.present_whole(fresh);
  EXPECT_EQ(host.presents.size(), 2u) << "nothing differs";
}

TEST(Presentation, AHostThatIsNotLiveIsNeverPresentedTo) {
  canal_test::FakeLiveHost host;
  Presentation presentation(host, false);
  Framebuffer screen;
  EXPECT_FALSE(presentation.present_if_changed(screen));
  EXPECT_EQ(presentation.presented(), nullptr);
  EXPECT_TRUE(host.presents.empty());
}

TEST(ObserverTimes, AfterGoingBackTheObserversTimeGoesOnFromWhereItWas) {
  canal_test::Recorder<> recorder;
  ObserverTimes observed(false);
  observed.add(recorder);
  Framebuffer screen;
  observed.advance(1000, 1000, screen);
  observed.advance(1000, 1000, screen);  // no time passed: nothing told
  observed.advance(2500, 2400, screen);  // up to a limit below now
  observed.follow_from(300);             // back to program time 300
  EXPECT_EQ(observed.shown_ms(300), 2400u);
  observed.advance(800, 800, screen);
  observed.narrate(900, {platform::Narration::Kind::kMenu});
  observed.end(1000, screen);
  using Advance = canal_test::Recorder<>::Advance;
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
      {0, 1000}, {1000, 2400}, {2400, 2900}};
  ASSERT_EQ(recorder.advances.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Advance& advance = recorder.advances[i];
    EXPECT_EQ(std::pair(advance.from_ms, advance.to_ms), expected[i]) << i;
  }
  ASSERT_EQ(recorder.narrations.size(), 1u);
  EXPECT_EQ(recorder.narrations[0].at_ms, 3000u);
  EXPECT_EQ(recorder.ended_ms, 3100u);
}

// Where frames begin: a new frame when the screen as time moves on differs from the one before.
class FrameStarts : public platform::ScreenObserver {
 public:
  void on_advance(std::uint64_t, std::uint64_t, const Framebuffer&) override {}
  void on_end(std::uint64_t, const Framebuffer&) override {}
  void on_frame(std::uint64_t start_ms) override { starts.push_back(start_ms); }
  std::vector<std::uint64_t> starts;
};

TEST(ObserverTimes, AFrameBeginsWhereTheScreenDiffersFromTheFrameBefore) {
  FrameStarts frames;
  ObserverTimes observed(true);
  observed.add(frames);
  Framebuffer screen;
  observed.advance(100, 100, screen);  // the first frame, at 0
  screen.set(1, 1, 3);
  observed.advance(200, 200, screen);  // a new one at 100
  observed.advance(300, 300, screen);  // unchanged
  screen.set(1, 1, 3);
  observed.advance(400, 400, screen);  // drawn again the same: no new frame
  screen.set(2, 2, 5);
  observed.end(450, screen);  // the last picture, a frame at 400
  EXPECT_EQ(frames.starts, (std::vector<std::uint64_t>{0, 100, 400}));
}

}  // namespace
