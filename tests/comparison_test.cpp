// The headless comparison (--compare): every picture, recording and trace of it is made of the
// single runs' own, pixel for pixel and event for event, and its command line is read and refused
// as the others are.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/app/program_runner.h"
#include "platform/core/palette.h"
#include "src/driver/driver.h"
#include "tests/gif_reader.h"
#include "tests/output_test_support.h"

namespace {

using canal_test::read_text;
using canal_test::TempDir;
using namespace platform;

constexpr int kBadCommandLine = 2;
// The order matters: value i is expected as panel i of a picture and as run i + 1 of a trace, so
// "26" is panel 1 and run 2. The texts also go as they stand into key scripts and file names.
const std::vector<std::string> kCompared = {"20", "26", "28"};

void canal_program() {
  canal::main();
}

struct RunOutput {
  int status;
  std::string out;
  std::string err;
};

// Runs the program inside the test process, with string streams in place of the terminal and an
// empty input, so a test can compare the exact text of both outputs.
RunOutput run(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  // The views point into the strings of `arguments`, which must stay alive and unchanged until
  // run_program returns.
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const int status = run_program(views, canal_program, out, err, in);
  return {status, out.str(), err.str()};
}

// A picture of palette indices, as wide as it was written.
struct Picture {
  int width = 0;
  int height = 0;
  // One palette index per pixel, row after row without padding, so pixel (x, y) is at y * width +
  // x.
  std::vector<std::uint8_t> indices;
  // The panel-th 640 x 480 screen of a picture of screens side by side.
  std::vector<std::uint8_t> panel(int panel, int scale = 1) const {
    // `scale` must be the --image-scale the picture was written with. At scale 2 a panel is 1280
    // pixels wide, and panel 1 takes columns 1280 to 2559 of each row. The panel must lie within
    // the width, or the cut would run on into the next row.
    const int panel_width = kScreenWidth * scale;
    std::vector<std::uint8_t> cut;
    for (int y = 0; y < height; ++y) {
      const auto row = indices.begin() + static_cast<std::ptrdiff_t>(y) * width;
      cut.insert(cut.end(), row + panel * panel_width, row + (panel + 1) * panel_width);
    }
    return cut;
  }
};

// Reads a PNG of the standard palette back into indices; a colour outside it fails the test.
Picture read_png(const std::string& path) {
  png_image image;
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call; otherwise it refuses the image.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  // Asking for RGB makes libpng resolve the file's own palette, so what gets compared are colours
  // and not the order in which the file lists them.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which is why the loop below can walk the buffer
  // three bytes at a time without regard to rows.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "cannot decode " << path;
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    // Packs the bytes as 0xRRGGBB to match kPaletteRgb: 0x12, 0x34, 0x56 become 0x123456.
    const auto colour = static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    // The first match wins, so a colour listed twice in the palette would read back as its lower
    // index.
    const auto index = std::find(kPaletteRgb.begin(), kPaletteRgb.end(), colour);
    if (index == kPaletteRgb.end()) {
      ADD_FAILURE() << path << " has a colour outside the palette";
      return picture;
    }
    picture.indices.push_back(static_cast<std::uint8_t>(index - kPaletteRgb.begin()));
  }
  return picture;
}

// The bit depth and colour type of a PNG's header: 4 and 3 (16 colours of a palette).
std::pair<int, int> png_format(const std::string& path) {
  const std::string bytes = read_text(path);
  // A PNG starts with an 8-byte signature, a 4-byte length, a 4-byte chunk type, and 4 bytes each
  // of width and height. That puts the bit depth at byte 24 and the colour type at byte 25. A
  // shorter file gives {0, 0}, which can't equal the expected {4, 3}.
  if (bytes.size() < 26) return {0, 0};
  return {static_cast<unsigned char>(bytes[24]), static_cast<unsigned char>(bytes[25])};
}

std::vector<std::string> single_run(const std::string& q) {
  // The doubled backslash puts the two characters \r into the key script, where they stand for
  // Enter. The keys are thus Enter, Q, Enter, the same ones --compare types by itself.
  return {"--headless", "--keys", "\\r" + q + "\\r"};
}

std::vector<std::string> comparison(const std::vector<std::string>& qs) {
  // Joins the values with commas and puts none before the first: {"28", "20"} becomes "28,20".
  std::string list;
  for (const std::string& q : qs)
    list += (list.empty() ? "" : ",") + q;
  return {"--headless", "--compare", list};
}

std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  // `arguments` is a copy, so the caller's list stays as it was and calls can be nested; the inner
  // call's options simply follow the outer ones.
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// 30 program times in the first 30 s, the same in every run of the test.
std::vector<std::uint64_t> random_moments() {
  // The fixed seed makes a failure repeatable. The distribution's algorithm is up to the standard
  // library, so another library may give other moments. They come unsorted and may repeat.
  std::mt19937 random(20260101);
  // The upper bound is inclusive and stays below the 30000 ms at which the test stops its runs, so
  // no moment falls after the end.
  std::uniform_int_distribution<std::uint64_t> moment(0, 29999);
  std::vector<std::uint64_t> moments(30);
  for (std::uint64_t& ms : moments)
    ms = moment(random);
  return moments;
}

// The snapshot options of `moments`, named PREFIX-MS.png in `dir`.
std::vector<std::string> snapshots(const std::vector<std::uint64_t>& moments, const TempDir& dir,
                                   const std::string& prefix) {
  std::vector<std::string> options;
  for (const std::uint64_t ms : moments) {
    options.push_back("--snapshot");
    // The / binds tighter than +, so the directory is joined to the name first and ".png" is added
    // last, giving 2500:DIR/compare-2500.png for 2500 ms.
    options.push_back(std::to_string(ms) + ":" + dir / (prefix + "-" + std::to_string(ms)) +
                      ".png");
  }
  return options;
}

TEST(Comparison, EachPictureIsTheSingleRunsAtThatMoment) {
  const TempDir dir;
  // One list of moments serves all four runs, so that compare-MS.png and Q-MS.png can be matched
  // by name afterwards.
  const std::vector<std::uint64_t> moments = random_moments();
  const auto compared = run(
      with(comparison(kCompared), with({"--until", "30000"}, snapshots(moments, dir, "compare"))));
  ASSERT_EQ(compared.status, 0) << compared.err;
  for (const std::string& q : kCompared) {
    const auto single =
        run(with(single_run(q), with({"--until", "30000"}, snapshots(moments, dir, q))));
    ASSERT_EQ(single.status, 0) << single.err;
  }
  for (const std::uint64_t ms : moments) {
    const std::string name = dir / ("compare-" + std::to_string(ms)) + ".png";
    const Picture picture = read_png(name);
    ASSERT_EQ(picture.width, kScreenWidth * 3) << ms;
    ASSERT_EQ(picture.height, kScreenHeight) << ms;
    EXPECT_EQ(png_format(name), std::make_pair(4, 3)) << "16 colours of a palette, " << ms;
    for (int panel = 0; panel < 3; ++panel) {
      const std::string& q = kCompared[static_cast<std::size_t>(panel)];
      const Picture single = read_png(dir / (q + "-" + std::to_string(ms)) + ".png");
      EXPECT_TRUE(picture.panel(panel) == single.indices) << "Q = " << q << " at " << ms << " ms";
    }
  }
}

// Two runs, twice as large, and the last screen: the picture is the single runs' side by side,
// each as --image-scale enlarges it.
TEST(Comparison, EnlargesAndEndsAsASingleRun) {
  const TempDir dir;
  // The list is in falling order on purpose of the check: panel 0 must be Q = 28, so a comparison
  // that sorted its values would fail.
  const auto compared = run(with(comparison({"28", "20"}),
                                 {"--until", "4000", "--image-scale", "2", "--snapshot",
                                  "2500:" + dir / "c.png", "--snapshot", "end:" + dir / "e.png"}));
  ASSERT_EQ(compared.status, 0) << compared.err;
  const std::vector<std::string> qs = {"28", "20"};
  for (int panel = 0; panel < 2; ++panel) {
    const std::string& q = qs[static_cast<std::size_t>(panel)];
    const auto single = run(with(single_run(q), {"--until", "4000", "--image-scale", "2",
                                                 "--snapshot", "2500:" + dir / (q + ".png"),
                                                 "--snapshot", "end:" + dir / (q + "-e.png")}));
    ASSERT_EQ(single.status, 0) << single.err;
    for (const auto& [picture, alone] : {std::pair{"c.png", q + ".png"}, {"e.png", q + "-e.png"}}) {
      const Picture both = read_png(dir / picture);
      // Two panels, each twice as wide: 640 * 2 * 2 = 2560 pixels, and 480 * 2 = 960 high.
      ASSERT_EQ(both.width, kScreenWidth * 2 * 2) << picture;
      ASSERT_EQ(both.height, kScreenHeight * 2) << picture;
      EXPECT_TRUE(both.panel(panel, 2) == read_png(dir / alone).indices)
          << picture << ", Q = " << q;
    }
  }
}

// A GIF read back as the pictures it shows: after each frame, the whole canvas, with the time
// (in hundredths of a second from its start) from which it shows.
class GifPlayer {
 public:
  explicit GifPlayer(const std::string& path) : gif_(canal_test::read_gif(path)) {
    // The canvas begins as index 0 everywhere, and step() draws over it. A frame smaller than the
    // canvas therefore leaves the earlier picture around it.
    canvas_.assign(static_cast<std::size_t>(gif_.width) * gif_.height, 0);
  }
  bool done() const { return next_ == gif_.frames.size(); }
  // The start of the next frame.
  int next_start_cs() const { return start_cs_; }
  // Shows the next frame; returns its start.
  int step() {
    // Frame i and raster i belong together. The caller must check done() first, since there is no
    // bounds check here.
    const canal_test::Frame& frame = gif_.frames[next_];
    const std::vector<std::uint8_t>& raster = gif_.rasters[next_];
    // Copies the frame row by row to its place. On a canvas 1920 wide, a frame at left 640, top 10
    // has its first row at 10 * 1920 + 640 = 19840. Raster values are copied as they are, with no
    // transparent index and no disposal of the previous frame.
    for (int y = 0; y < frame.height; ++y) {
      std::copy_n(
          raster.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
          canvas_.begin() + static_cast<std::ptrdiff_t>(frame.top + y) * gif_.width + frame.left);
    }
    const int start = start_cs_;
    // A frame's delay is how long it shows, so it sets the start of the next one: a frame starting
    // at 10 cs with a delay of 5 puts the next at 15 cs.
    start_cs_ += frame.delay_cs;
    ++next_;
    return start;
  }
  Picture shown() const { return {gif_.width, gif_.height, canvas_}; }
  int width() const { return gif_.width; }
  int total_cs() const {
    // Adds the delays of the whole file, however far the player has stepped.
    int total = 0;
    for (const canal_test::Frame& frame : gif_.frames)
      total += frame.delay_cs;
    return total;
  }

 private:
  canal_test::ReadBack gif_;
  std::vector<std::uint8_t> canvas_;
  std::size_t next_ = 0;
  int start_cs_ = 0;
};

// The recording's options act on a comparison as on a single run: its part, its speed, its size.
TEST(Comparison, TheRecordingsFramesAreTheSingleRunsFrames) {
  // The options go unchanged to the comparison and to the single runs. `scale` must repeat their
  // --image-scale, because it decides where the panels are cut.
  const struct {
    std::vector<std::string> options;
    int scale;
  } cases[] = {
      {{"--until", "30000"}, 1},
      {{"--until", "30000", "--record-from", "2000", "--record-to", "8900"}, 1},
      {{"--until", "12000", "--speed", "2", "--image-scale", "2"}, 2},
  };
  for (const auto& c : cases) {
    const std::string options = ::testing::PrintToString(c.options);
    const TempDir dir;
    const auto compared =
        run(with(comparison(kCompared), with(c.options, {"--record", dir / "c.gif"})));
    ASSERT_EQ(compared.status, 0) << compared.err;
    std::vector<std::unique_ptr<GifPlayer>> singles;
    std::set<int> single_starts;
    for (const std::string& q : kCompared) {
      const std::string path = dir / (q + ".gif");
      ASSERT_EQ(run(with(single_run(q), with(c.options, {"--record", path}))).status, 0);
      singles.push_back(std::make_unique<GifPlayer>(path));
      // A second player of the same file collects the frame starts, leaving the one in `singles`
      // at its beginning for the comparison below.
      GifPlayer frames(path);
      while (!frames.done())
        single_starts.insert(frames.step());
    }
    GifPlayer both(dir / "c.gif");
    ASSERT_EQ(both.width(), kScreenWidth * 3 * c.scale) << options;
    EXPECT_EQ(both.total_cs(), singles.front()->total_cs()) << options;
    std::set<int> starts;
    while (!both.done()) {
      const int start = both.step();
      starts.insert(start);
      const Picture shown = both.shown();
      for (std::size_t panel = 0; panel < singles.size(); ++panel) {
        GifPlayer& single = *singles[panel];
        // Brings the single recording up to the last frame that starts no later than `start`. With
        // frames at 0, 10 and 25 cs, a start of 20 shows the one from 10. This works forwards
        // only, which suffices because the starts in `both` never go back.
        while (!single.done() && single.next_start_cs() <= start)
          single.step();
        ASSERT_TRUE(shown.panel(static_cast<int>(panel), c.scale) == single.shown().indices)
            << "Q = " << kCompared[panel] << " at " << start << " cs, " << options;
      }
    }
    EXPECT_EQ(starts, single_starts)
        << "a frame at every change of any picture, and only there, " << options;
    // Keeps the test from passing on recordings with hardly any frames, where the checks above
    // would prove little.
    EXPECT_GT(starts.size(), 50u) << options;
  }
}

// The lines of run `run` of a comparison's trace, without their run's number: a single run's.
std::string lines_of_run(const std::string& trace, int run) {
  // The closing comma belongs to the search, so that run 1 does not match a run 10.
  const std::string field = ",\"run\":" + std::to_string(run) + ",";
  std::istringstream lines(trace);
  std::string result;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(field);
    if (at == std::string::npos) continue;
    // Erases all of the field but its last comma, which still has to part the neighbours:
    // {"ms":5,"run":2,"event" becomes {"ms":5,"event".
    result += line.erase(at, field.size() - 1) + "\n";
  }
  return result;
}

TEST(Comparison, TheTraceHoldsEveryRunsEventsInTimeOrder) {
  const TempDir dir;
  // A trace to "-" goes to standard output, so it arrives in `compared.out`; the single runs write
  // theirs to files.
  const auto compared = run(with(comparison(kCompared), {"--until", "30000", "--trace", "-"}));
  ASSERT_EQ(compared.status, 0) << compared.err;
  for (std::size_t i = 0; i < kCompared.size(); ++i) {
    const std::string path = dir / (kCompared[i] + ".jsonl");
    ASSERT_EQ(run(with(single_run(kCompared[i]), {"--until", "30000", "--trace", path})).status, 0);
    EXPECT_EQ(lines_of_run(compared.out, static_cast<int>(i + 1)), read_text(path))
        << "Q = " << kCompared[i];
  }
  // In time order, the runs' events at one time in the order of the runs; last the end of each
  // run, in their order.
  std::istringstream lines(compared.out);
  // Pairs compare by time first and by run number second, so (30, 1) before (30, 2) passes and the
  // reverse fails.
  std::pair<unsigned long, int> last{0, 0};
  std::vector<int> ends;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    unsigned long ms = 0;
    int run_number = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "{\"ms\":%lu,\"run\":%d,", &ms, &run_number), 2) << line;
    // End lines are held only to the time of the last ordinary event, not to its run number, and
    // do not move `last`. Their own order is checked through `ends` after the loop.
    if (line.find("\"event\":\"end\"") != std::string::npos) {
      ends.push_back(run_number);
      EXPECT_LE(last.first, ms) << line;
      continue;
    }
    // Once one run has ended, no ordinary event of any run may follow.
    EXPECT_TRUE(ends.empty()) << "after the end: " << line;
    const std::pair<unsigned long, int> now{ms, run_number};
    EXPECT_LE(last, now) << line;
    last = now;
  }
  EXPECT_EQ(ends, (std::vector<int>{1, 2, 3}));
  EXPECT_GT(count, 100);
}

TEST(Comparison, ReadsItsListOfQ) {
  // The values are expected as typed: "+2.7e1" stays that text and is not turned into 27.
  const struct {
    std::string list;
    std::vector<std::string> values;
  } cases[] = {
      {"20,26,28", {"20", "26", "28"}},
      {"20,28", {"20", "28"}},
      {"24.99,25,+2.7e1", {"24.99", "25", "+2.7e1"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> arguments = {"--headless", "--compare", c.list};
    const auto parsed = parse_command_line(arguments);
    // Must come before std::get, which throws if the parser returned something other than a
    // CommandLine.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.list;
    EXPECT_EQ(std::get<CommandLine>(parsed).compare, c.values) << c.list;
  }
}

// A mistake is one line that names it, and where help is, with status 2.
TEST(Comparison, RefusesWhatMakesNoSense) {
  const std::string kCount =
      "--compare needs 2 or 3 values of Q separated by commas, such as 20,26,28";
  // An empty list is refused for its count, whereas "20,,28" has three values and is refused for
  // the empty one. A value must be a number to its last character, so "26 " and "2e" fail. Even an
  // empty --keys counts as given, on either side of --compare.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--headless", "--compare", "20"}, kCount},
      {{"--headless", "--compare", "20,26,28,30"}, kCount},
      {{"--headless", "--compare", ""}, kCount},
      {{"--headless", "--compare", "20,,28"},
       "--compare: '' is not a number the program takes as Q"},
      {{"--headless", "--compare", "20,abc"},
       "--compare: 'abc' is not a number the program takes as Q"},
      {{"--headless", "--compare", "20,26 "},
       "--compare: '26 ' is not a number the program takes as Q"},
      {{"--headless", "--compare", "20,2e"},
       "--compare: '2e' is not a number the program takes as Q"},
      {{"--headless", "--compare"}, "--compare needs a value"},
      {{"--compare", "20,26", "--record", "x.gif"},
       "--compare in the window writes no outputs; add --headless for them"},
      {{"--compare", "20,26", "--keys", "x"},
       "--compare types its own keys (Enter, Q, Enter); it takes no --keys"},
      {{"--headless", "--compare", "20,26", "--keys", "x"},
       "--compare types its own keys (Enter, Q, Enter); it takes no --keys"},
      {{"--headless", "--keys", "", "--compare", "20,26"},
       "--compare types its own keys (Enter, Q, Enter); it takes no --keys"},
      {{"--headless", "--compare", "20,26", "--start-at", "100"},
       "--start-at opens the window; a headless comparison takes --snapshot MS:FILE"},
      {{"--headless", "--compare", "20,26", "--record-from", "100"},
       "--record-from and --record-to need --record"},
  };
  for (const auto& c : cases) {
    const RunOutput result = run(c.arguments);
    EXPECT_EQ(result.status, kBadCommandLine) << c.message;
    // The whole text is compared, so a second complaint or any stray output would fail the test.
    EXPECT_EQ(result.err, "canal: " + c.message + "\nTry 'canal --help' for more information.\n");
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
