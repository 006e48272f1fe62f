// Pictures at chosen program times (--snapshot): what a picture of a moment shows, and the last
// screen for a moment the run never reaches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/app/program_runner.h"
#include "platform/app/snapshot_writer.h"
#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "src/driver/driver.h"
#include "tests/harness.h"
#include "tests/image_compare.h"

namespace {

namespace fs = std::filesystem;

// A pixel that is not black: x, y and colour.
using Lit = std::tuple<int, int, int>;

// The pixels of the picture at `path` that are not black, row by row; nothing when it cannot be
// read.
std::optional<std::vector<Lit>> lit_pixels(const fs::path& path) {
  const auto indices = canal_test::read_indices(path.string());
  if (!indices) return std::nullopt;
  std::vector<Lit> lit;
  for (std::size_t i = 0; i < indices->size(); ++i) {
    if ((*indices)[i] == 0) continue;
    lit.emplace_back(static_cast<int>(i % platform::kScreenWidth),
                     static_cast<int>(i / platform::kScreenWidth), (*indices)[i]);
  }
  return lit;
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  fs::path file(const std::string& name) const { return dir / name; }

  const fs::path dir =
      fs::temp_directory_path() / ("canal_snapshot_test_" + std::to_string(::getpid()));
};

// A pixel at 0 ms, one at 1000 ms and one at 2000 ms, each followed by a pause of a second.
void three_pixels() {
  platform::putpixel(1, 1, 4);
  platform::delay(1000);
  platform::putpixel(2, 2, 5);
  platform::delay(1000);
  platform::putpixel(3, 3, 6);
  platform::delay(1000);
}

TEST_F(SnapshotTest, APictureShowsWhatWasDrawnUpToItsTime) {
  struct Case {
    std::optional<std::uint64_t> at_ms;  // nothing: the last screen
    const char* name;
    std::vector<Lit> shown;
  };
  const std::vector<Case> cases = {
      {0, "at0.png", {{1, 1, 4}}},
      {500, "inside_the_first_pause.png", {{1, 1, 4}}},
      {999, "just_before_the_second_pixel.png", {{1, 1, 4}}},
      {1000, "when_the_second_pixel_is_drawn.png", {{1, 1, 4}, {2, 2, 5}}},
      {2999, "inside_the_last_pause.png", {{1, 1, 4}, {2, 2, 5}, {3, 3, 6}}},
      {60000, "never_reached.png", {{1, 1, 4}, {2, 2, 5}, {3, 3, 6}}},
      {std::nullopt, "end.png", {{1, 1, 4}, {2, 2, 5}, {3, 3, 6}}},
  };
  std::ostringstream standard_output;
  platform::EncodedPictures pictures;
  std::vector<std::unique_ptr<platform::SnapshotWriter>> writers;
  canal_test::TestMachine m;
  for (const Case& c : cases) {
    writers.push_back(std::make_unique<platform::SnapshotWriter>(c.at_ms, file(c.name).string(), 1,
                                                                 standard_output, pictures));
    m.timeline().add_observer(*writers.back());
  }
  m.start_graphics();
  EXPECT_EQ(m.run(three_pixels), std::nullopt);
  m.finish();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string error;
    EXPECT_TRUE(writers[i]->close(0, error)) << error;
    EXPECT_EQ(lit_pixels(file(cases[i].name)), cases[i].shown) << cases[i].name;
  }
}

void run_canal() {
  canal::main();
}

// The program itself, through the command line: a picture taken inside a pause of a gate step
// is the screen of that step, and one at a time after the run's end is its last screen.
TEST_F(SnapshotTest, TheProgramsPicturesThroughTheCommandLine) {
  const std::string inside_pause = file("4550.png").string();
  const std::string never_reached = file("99999.png").string();
  const std::string first = "4550:" + inside_pause;
  const std::string second = "99999:" + never_reached;
  const std::vector<std::string_view> arguments = {"--headless", "--keys",     "\\r20\\r",
                                                   "--until",    "20799",      "--snapshot",
                                                   first,        "--snapshot", second};
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  EXPECT_EQ(platform::run_program(arguments, run_canal, out, err, in), 0);
  EXPECT_EQ(err.str(), "") << "the run did what --until asked";

  const fs::path golden(CANAL_GOLDEN_DIR);
  const auto gate_rising = canal_test::read_indices(inside_pause);
  ASSERT_TRUE(gate_rising);
  EXPECT_TRUE(*gate_rising ==
              canal_test::read_indices((golden / "low_q20_regulator2_gate_rising.png").string()))
      << "the screen as the gate step at 4500 ms left it";
  const auto pass_end = canal_test::read_indices(never_reached);
  ASSERT_TRUE(pass_end);
  EXPECT_TRUE(*pass_end ==
              canal_test::read_indices((golden / "low_q20_first_pass_end.png").string()))
      << "the last screen";
}

}  // namespace
