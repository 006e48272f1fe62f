// Recording a run as an animated GIF, read back with giflib.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>

#include "platform/app/output_list.h"
#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "tests/gif_reader.h"
#include "tests/harness.h"
#include "tests/recording.h"

namespace {

using canal_test::TestMachine;
using namespace platform;

using canal_test::Frame;
using canal_test::read_gif;
using canal_test::ReadBack;

class GifTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time off each other's file. Tests
  // within one process share the name, which works because they run in turn and TearDown removes
  // the file after each.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("canal_gif_test_" + std::to_string(::getpid()) + ".gif"))
                         .string();
  void TearDown() override { std::remove(path.c_str()); }

  // Runs a program on a fresh machine and returns its recording as giflib reads it. The observer
  // is added before graphics start, so the recorder is listening from the first drawing on, and
  // the file is read only after close. If the recorder cannot be created, the result is empty, so
  // callers should check the frame count before indexing.
  ReadBack record(const std::function<void()>& program, const RecordingOptions& options = {}) {
    TestMachine m;
    std::string error;
    auto recorder = canal_test::gif_recording(path, options, error);
    EXPECT_TRUE(recorder) << error;
    if (!recorder) return {};
    m.timeline().add_observer(*recorder);
    m.start_graphics();
    m.run(program);
    m.finish();
    EXPECT_TRUE(recorder->close(0, error)) << error;
    return read_gif(path);
  }
};

// A pixel at 0 ms, a line at 250 ms, a pixel at 1000 ms; the run ends at 1333 ms.
void three_changes() {
  putpixel(5, 5, 4);
  delay(250);
  // Sets the colour for the line only; putpixel is given its own.
  setcolor(2);
  line(10, 20, 30, 20);
  delay(750);
  putpixel(600, 400, 1);
  delay(333);
}

TEST_F(GifTest, EveryChangeIsAFrameShownForItsProgramTime) {
  const ReadBack gif = record(three_changes);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.palette.size(), 16u);
  // Colour 6 is the EGA palette's brown, with its green halved, not the dark yellow 0xAAAA00 that
  // a regular pattern would give.
  EXPECT_EQ(gif.palette[6], 0xAA5500u);
  EXPECT_EQ(gif.palette[9], 0x5555FFu);
  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(gif.frames[0].delay_cs, 25);
  EXPECT_EQ(gif.frames[1].delay_cs, 75);
  // The run's end at 1333 ms rounds to 133 hundredths, and the frame began at 100.
  EXPECT_EQ(gif.frames[2].delay_cs, 33);
  EXPECT_EQ(gif.frames[3].delay_cs, 100) << "the last screen stands for one second";
  // Only the changed rectangle is stored.
  EXPECT_EQ(gif.frames[1].left, 10);
  EXPECT_EQ(gif.frames[1].top, 20);
  // Both ends of the line are drawn: columns 10 to 30 are 21 pixels.
  EXPECT_EQ(gif.frames[1].width, 21);
  EXPECT_EQ(gif.frames[1].height, 1);
  EXPECT_EQ(gif.frames[2].left, 600);
  EXPECT_EQ(gif.frames[2].top, 400);
}

TEST_F(GifTest, RoundingIsCarriedAndShortChangesMergeIntoTheNextFrame) {
  // Three frames of 15 ms each round on the running total to 2, 1, 2 hundredths (15, 30, 45 ms
  // -> 2, 3, 5); a change that stands for 3 ms (0 hundredths on the total) merges.
  const ReadBack gif = record([] {
    for (int colour = 1; colour <= 3; ++colour) {
      putpixel(colour, 0, colour);
      delay(15);
    }
    putpixel(50, 50, 5);
    // The total moves from 45 to 48 ms, and 4.8 rounds to the 5 hundredths already reached, so
    // this screen gets no frame of its own.
    delay(3);
    putpixel(60, 60, 6);
    // The total is now 148 ms, which rounds to 15 hundredths; less the 5 already given out, the
    // merged frame stands for 10.
    delay(100);
  });
  std::vector<int> delays;
  for (const Frame& f : gif.frames)
    delays.push_back(f.delay_cs);
  EXPECT_EQ(delays, (std::vector<int>{2, 1, 2, 10, 100}));
  int total = 0;
  // Stops before the last frame, whose second is added by the recording and is not part of the
  // run. Writing i + 1 rather than size() - 1 avoids an unsigned wrap when there are no frames.
  for (std::size_t i = 0; i + 1 < delays.size(); ++i)
    total += delays[i];
  EXPECT_EQ(total, 15) << "the delays add up to the 148 ms of the run, rounded";
  EXPECT_EQ(gif.frames[3].left, 50) << "the merged change is carried by the next frame";
  // One rectangle covers both changes, from column 50 to column 60.
  EXPECT_EQ(gif.frames[3].width, 11);
}

TEST_F(GifTest, SpeedShortensTheDelays) {
  const ReadBack gif = record(
      [] {
        putpixel(1, 1, 1);
        delay(1000);
        putpixel(2, 2, 2);
        delay(500);
      },
      {.speed = 4.0});
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.frames[0].delay_cs, 25);
  // At four times the speed the run ends at 375 ms, 37.5 hundredths, which rounds to 38; less the
  // 25 already given out, 13 remain.
  EXPECT_EQ(gif.frames[1].delay_cs, 13);
}

std::vector<int> delays_of(const ReadBack& gif) {
  std::vector<int> delays;
  for (const Frame& f : gif.frames)
    delays.push_back(f.delay_cs);
  return delays;
}

TEST_F(GifTest, APartOfTheRunStartsWithTheScreenAtItsStartAndEndsAtItsEnd) {
  const ReadBack part = record(three_changes, {.from_ms = 200, .to_ms = 1100});
  EXPECT_EQ(delays_of(part), (std::vector<int>{5, 75, 10, 100}))
      << "200 to 250, 250 to 1000, 1000 to 1100 ms, then the last screen for a second";
  EXPECT_EQ(part.frames[0].left, 5) << "the first frame is the screen as it stands at 200 ms";
  // Nothing changes between 300 and 900 ms, so the part is a single frame of 600 ms followed by
  // the last screen's second.
  const ReadBack before_any = record(three_changes, {.from_ms = 300, .to_ms = 900});
  EXPECT_EQ(delays_of(before_any), (std::vector<int>{60, 100}));
  // The first frame spans what is already drawn: the pixel at column 5 through the line's end at
  // column 30, 26 columns.
  EXPECT_EQ(before_any.frames[0].width, 26) << "both the pixel and the line stand at 300 ms";
  // Without to_ms the part runs to the end of the run: 1200 to 1333 ms is 13.3 hundredths, rounded
  // to 13.
  const ReadBack past_the_end = record(three_changes, {.from_ms = 1200});
  EXPECT_EQ(delays_of(past_the_end), (std::vector<int>{13, 100}));
}

TEST_F(GifTest, AnEnlargedRecordingMakesEveryPixelASquare) {
  const ReadBack gif = record(three_changes, {.scale = 3});
  // The 640 by 480 screen times three; the line's frame below scales the same way, from 21 by 1 at
  // (10, 20) to 63 by 3 at (30, 60).
  EXPECT_EQ(gif.width, 1920);
  EXPECT_EQ(gif.height, 1440);
  ASSERT_EQ(gif.frames.size(), 4u);
  const Frame& line_frame = gif.frames[1];
  EXPECT_EQ(line_frame.left, 30);
  EXPECT_EQ(line_frame.top, 60);
  EXPECT_EQ(line_frame.width, 63);
  EXPECT_EQ(line_frame.height, 3);
  EXPECT_EQ(gif.rasters[1], std::vector<std::uint8_t>(63 * 3, 2)) << "three rows of green";
  EXPECT_EQ(delays_of(gif), (std::vector<int>{25, 75, 33, 100})) << "timing is unchanged";
}

TEST_F(GifTest, TheFileGetsTheUsualPermissions) {
  // The mask belongs to the whole process, so it is set to a known value for the recording and put
  // back before any assertion can leave the test. With 022, the usual 0666 for a new file becomes
  // 0644.
  const mode_t old_mask = ::umask(022);
  record([] { delay(10); });
  ::umask(old_mask);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask 0777 drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// The missing directory makes creation fail before any run is recorded, and the system's own
// reason must reach the caller. No file comes into being, so the fixture and its clean-up are not
// needed.
TEST(GifRecorderErrors, AFileThatCannotBeCreatedIsAnError) {
  std::string error;
  EXPECT_FALSE(canal_test::gif_recording("/nonexistent-dir/x.gif", {}, error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
