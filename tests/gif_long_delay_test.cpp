// A screen that stands longer than one GIF delay can say (65535 hundredths of a second) goes on
// in unchanged one-pixel frames, so that the recording keeps the run's time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "tests/gif_reader.h"
#include "tests/harness.h"
#include "tests/recording.h"

namespace {

struct LongCase {
  const char* name;
  std::uint64_t stands_ms;  // how long the first screen stands in program time
  double speed;
  std::vector<int> delays_cs;  // of every frame
};

void PrintTo(const LongCase& c, std::ostream* out) {
  *out << c.name;
}

class GifLongDelay : public ::testing::TestWithParam<LongCase> {
 protected:
  void TearDown() override { std::remove(path.c_str()); }

  // Records a red line that stands for `stands_ms`, then a green pixel that stands for 100 ms.
  canal_test::ReadBack record(std::uint64_t stands_ms, double speed) {
    canal_test::TestMachine m;
    std::string error;
    auto recorder = canal_test::gif_recording(path, {.speed = speed}, error);
    EXPECT_TRUE(recorder) << error;
    if (!recorder) return {};
    m.timeline().add_observer(*recorder);
    m.start_graphics();
    m.run([stands_ms] {
      platform::setcolor(4);
      platform::line(0, 0, 9, 0);
      for (std::uint64_t left = stands_ms; left > 0; left -= std::min<std::uint64_t>(left, 60000))
        platform::delay(static_cast<std::uint16_t>(std::min<std::uint64_t>(left, 60000)));
      platform::putpixel(5, 5, 2);
      platform::delay(100);
    });
    m.finish();
    EXPECT_TRUE(recorder->close(0, error)) << error;
    return canal_test::read_gif(path);
  }

  std::string path = (std::filesystem::temp_directory_path() /
                      ("canal_gif_long_delay_" + std::to_string(::getpid()) + ".gif"))
                         .string();
};

std::vector<int> delays_of(const canal_test::ReadBack& gif) {
  std::vector<int> delays;
  for (const canal_test::Frame& frame : gif.frames)
    delays.push_back(frame.delay_cs);
  return delays;
}

TEST_P(GifLongDelay, GoesOnInUnchangedOnePixelFrames) {
  const LongCase& c = GetParam();
  const canal_test::ReadBack gif = record(c.stands_ms, c.speed);
  ASSERT_EQ(delays_of(gif), c.delays_cs);
  EXPECT_EQ(canal_test::gif_delays(path), c.delays_cs) << "the delays read from the blocks";
  EXPECT_EQ(gif.frames[0].width, 10) << "the first frame holds the line";
  // Between the line's frame and the pixel's, the frames that carry the rest of the delay.
  const std::size_t pixel_frame = gif.frames.size() - 2;
  for (std::size_t i = 1; i < pixel_frame; ++i) {
    const canal_test::Frame& frame = gif.frames[i];
    EXPECT_EQ(frame.left, 0) << "frame " << i;
    EXPECT_EQ(frame.top, 0) << "frame " << i;
    EXPECT_EQ(frame.width, 1) << "frame " << i;
    EXPECT_EQ(frame.height, 1) << "frame " << i;
    EXPECT_EQ(gif.rasters[i], std::vector<std::uint8_t>{4}) << "frame " << i << " keeps the line";
  }
  EXPECT_EQ(gif.frames[pixel_frame].left, 5) << "the pixel's frame follows them";
}

INSTANTIATE_TEST_SUITE_P(
    Durations, GifLongDelay,
    ::testing::Values(
        LongCase{"exactly_the_longest_delay", 655350, 1.0, {65535, 10, 100}},
        LongCase{"one_hundredth_longer", 655360, 1.0, {65535, 1, 10, 100}},
        LongCase{"a_thousand_seconds", 1000000, 1.0, {65535, 34465, 10, 100}},
        LongCase{"two_thousand_seconds", 2000000, 1.0, {65535, 65535, 65535, 3395, 10, 100}},
        // A quarter of the speed makes 200 s stand for 800 s.
        LongCase{"slowed_down", 200000, 0.25, {65535, 14465, 40, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen that stands for more hundredths of a second than 32 bits count goes on in as many
// frames as it takes: the delays add up to the time, with no wrap. One that would make the
// recording last more than 20 years fails it with a reason, rather than fill the disk.
struct VeryLongCase {
  const char* name;
  std::uint64_t stands_cs;
  bool written;
};

class GifVeryLongDelay : public ::testing::TestWithParam<VeryLongCase> {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  std::string path = (std::filesystem::temp_directory_path() /
                      ("canal_gif_longest_" + std::to_string(::getpid()) + ".gif"))
                         .string();
};

TEST_P(GifVeryLongDelay, KeepsItsTimeOrFailsWithAReason) {
  const VeryLongCase& c = GetParam();
  std::string error;
  auto recorder = canal_test::gif_recording(path, {}, error);
  ASSERT_TRUE(recorder) << error;
  platform::Framebuffer screen;
  screen.set(3, 4, 12);
  recorder->on_advance(0, 10, screen);
  recorder->on_end(c.stands_cs * 10, screen);
  const bool closed = recorder->close(0, error);
  ASSERT_EQ(closed, c.written) << error;
  if (!c.written) {
    EXPECT_EQ(error, "the recording would last more than 20 years");
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing written";
    return;
  }
  const std::vector<int> delays = canal_test::gif_delays(path);
  std::uint64_t total_cs = 0;
  for (const int delay_cs : delays)
    total_cs += static_cast<std::uint64_t>(delay_cs);
  EXPECT_EQ(total_cs, c.stands_cs + 100) << "and the last screen's second";
  EXPECT_EQ(delays.size(), (c.stands_cs + 65534) / 65535 + 1);
}

constexpr std::uint64_t kTwentyYearsCs = std::uint64_t{20} * 36525 * 24 * 60 * 60;

INSTANTIATE_TEST_SUITE_P(
    Durations, GifVeryLongDelay,
    ::testing::Values(VeryLongCase{"beyond_32_bits", (std::uint64_t{1} << 32) + 5, true},
                      VeryLongCase{"past_twenty_years", kTwentyYearsCs + 1, false},
                      VeryLongCase{"all_a_run_can_wait", UINT64_MAX / 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
