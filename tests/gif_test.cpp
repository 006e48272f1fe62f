// Recording a run as an animated GIF, read back with giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>

#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/app/gif_recorder.h"
#include "tests/harness.h"

namespace {

using canal_test::TestMachine;
using namespace platform;

struct Frame {
  int left, top, width, height;
  int delay_cs;
};

struct ReadBack {
  std::vector<Frame> frames;
  bool loops = false;
  std::vector<std::uint32_t> palette;
};

ReadBack read_gif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  ReadBack result;
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot read " << path;
    return result;
  }
  for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    result.palette.push_back(static_cast<std::uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue));
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, i, &control);
    result.frames.push_back({image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width,
                             image.ImageDesc.Height, control.DelayTime});
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        result.loops = true;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

class GifTest : public ::testing::Test {
 protected:
  std::string path = (std::filesystem::temp_directory_path() /
                      ("canal_gif_test_" + std::to_string(::getpid()) + ".gif"))
                         .string();
  void TearDown() override { std::remove(path.c_str()); }

  ReadBack record(const std::function<void()>& program, double speed = 1.0) {
    TestMachine m;
    std::string error;
    auto recorder = GifRecorder::create(path, speed, error);
    EXPECT_TRUE(recorder) << error;
    m.timeline().add_observer(*recorder);
    m.start_graphics();
    m.run(program);
    m.finish();
    EXPECT_TRUE(recorder->ok());
    return read_gif(path);
  }
};

TEST_F(GifTest, EveryChangeIsAFrameShownForItsProgramTime) {
  // A pixel at 0 ms, a line at 250 ms, a pixel at 1000 ms; the run ends at 1333 ms.
  const ReadBack gif = record([] {
    putpixel(5, 5, 4);
    delay(250);
    setcolor(2);
    line(10, 20, 30, 20);
    delay(750);
    putpixel(600, 400, 1);
    delay(333);
  });
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.palette.size(), 16u);
  EXPECT_EQ(gif.palette[6], 0xAA5500u);
  EXPECT_EQ(gif.palette[9], 0x5555FFu);
  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(gif.frames[0].delay_cs, 25);
  EXPECT_EQ(gif.frames[1].delay_cs, 75);
  EXPECT_EQ(gif.frames[2].delay_cs, 33);
  EXPECT_EQ(gif.frames[3].delay_cs, 100) << "the last screen stands for one second";
  // Only the changed rectangle is stored.
  EXPECT_EQ(gif.frames[1].left, 10);
  EXPECT_EQ(gif.frames[1].top, 20);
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
    delay(3);
    putpixel(60, 60, 6);
    delay(100);
  });
  std::vector<int> delays;
  for (const Frame& f : gif.frames)
    delays.push_back(f.delay_cs);
  EXPECT_EQ(delays, (std::vector<int>{2, 1, 2, 10, 100}));
  int total = 0;
  for (std::size_t i = 0; i + 1 < delays.size(); ++i)
    total += delays[i];
  EXPECT_EQ(total, 15) << "the delays add up to the 148 ms of the run, rounded";
  EXPECT_EQ(gif.frames[3].left, 50) << "the merged change is carried by the next frame";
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
      4.0);
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.frames[0].delay_cs, 25);
  EXPECT_EQ(gif.frames[1].delay_cs, 13);
}

TEST_F(GifTest, TheFileGetsTheUsualPermissions) {
  const mode_t old_mask = ::umask(022);
  record([] { delay(10); });
  ::umask(old_mask);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(GifRecorderErrors, AFileThatCannotBeCreatedIsAnError) {
  std::string error;
  EXPECT_FALSE(GifRecorder::create("/nonexistent-dir/x.gif", 1.0, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
