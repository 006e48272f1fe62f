// The places a step back goes to, found as a run goes: frames that stand program time and the
// starts of passes, watched from a pass on.
#include "platform/run/recent_stops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using platform::Framebuffer;
using platform::RecentStops;

// The run, as the timeline tells it: at each time, the picture drawn then (the same colour is
// the same picture) or a pass beginning.
struct Told {
  std::uint64_t at_ms;
  int colour;  // -1: a pass begins at at_ms
};

RecentStops watched(std::uint64_t from_ms, const std::vector<Told>& run, Framebuffer& screen) {
  RecentStops stops(from_ms);
  for (const Told& told : run) {
    // Program time reaches the moment with the screen as it was, then it is drawn on.
    stops.advance(told.at_ms, screen);
    if (told.colour < 0) {
      stops.pass(told.at_ms);
    } else {
      // The first pixel's colour is the picture; drawing the same again changes nothing.
      screen.set(0, 0, static_cast<std::uint8_t>(told.colour));
    }
  }
  return stops;
}

TEST(RecentStops, TheStopBeforeTheShownOneIsTheFrameOrPassBefore) {
  // Frames from 0 (colour 1), 100 (2), a pass at 300 on the same picture, 400 (3); a redraw of
  // the same picture at 500 is no frame.
  const std::vector<Told> run = {{0, 1},   {100, 2}, {200, 2}, {300, -1},
                                 {400, 3}, {500, 3}, {600, 3}};
  const struct {
    std::uint64_t from_ms;
    std::uint64_t now_ms;
    std::optional<std::uint64_t> before;
  } cases[] = {
      {0, 600, 300},
      {0, 450, 300},
      {0, 350, 100},
      {0, 250, 0},
      {0, 50, std::nullopt},     // the first frame: nothing before it
      {300, 600, 300},           // watched from the pass at 300: the frame at 400 and the pass
      {300, 350, std::nullopt},  // before the pass it did not watch
      {250, 600, 300},           // from the first pass at or after its time
  };
  for (const auto& c : cases) {
    Framebuffer screen;
    RecentStops stops = watched(c.from_ms, run, screen);
    EXPECT_EQ(stops.before_the_one_at(c.now_ms, screen), c.before)
        << "from " << c.from_ms << ", at " << c.now_ms;
  }
}

// A frame drawn where program time stands (the run paused just after drawing it) is the one
// shown: the stop before it is the frame before.
TEST(RecentStops, AFrameDrawnWhereTimeStandsIsTheOneShown) {
  Framebuffer screen;
  RecentStops stops = watched(0, {{0, 1}, {100, 2}, {200, 3}}, screen);
  EXPECT_EQ(stops.before_the_one_at(200, screen), 100u);
  EXPECT_EQ(stops.before_the_one_at(200, screen), 100u) << "asked again, the same";
}

// Only the last few are kept: a stop far back is not known, and the step back looks for it
// otherwise.
TEST(RecentStops, KeepsOnlyTheLastFew) {
  std::vector<Told> run;
  for (std::uint64_t i = 0; i < 40; ++i)
    run.push_back({i * 100, static_cast<int>(i % 2 + 1)});
  Framebuffer screen;
  RecentStops stops = watched(0, run, screen);
  EXPECT_EQ(stops.before_the_one_at(3950, screen), 3800u);
  EXPECT_EQ(stops.before_the_one_at(550, screen), std::nullopt);
}

}  // namespace
