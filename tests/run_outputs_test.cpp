// The outputs of whole runs: complete on every way a run ends, untouched when it never starts,
// reported with status 1 when one cannot be written, and never opened for a bad command line.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <sstream>

#include "platform/app/program_runner.h"
#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/host/headless_host.h"
#include "src/driver/driver.h"
#include "tests/headless_machine.h"
#include "tests/output_test_support.h"

namespace {

using canal_test::read_text;
using canal_test::TempDir;
using canal_test::write_text;
using namespace platform;

// The number of frames of a GIF that reads back whole, or -1.
int gif_frames(const std::string& path) {
  // A GIF that will not open and one that breaks off part-way both give -1, so a test for at least
  // one frame fails on either. DGifSlurp has to read through to the end before ImageCount counts
  // as an answer, and the file is closed on both paths.
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return -1;
  const int frames = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
  DGifCloseFile(gif, &error);
  return frames;
}

// Whether the trace is whole: its last line is the end of the run with `status`.
bool ends_the_trace(const std::string& trace, int status) {
  // For status 3 the expected ending is `,"event":"end","status":3}` and a newline.
  const std::string end = R"(,"event":"end","status":)" + std::to_string(status) + "}\n";
  // The first match must also be the one at the end, so a second end event with the same status
  // fails. Testing ends_with first keeps the subtraction from wrapping round on a trace shorter
  // than the ending.
  return trace.ends_with(end) && trace.find(end) == trace.size() - end.size();
}

// The views borrow from `arguments`, taken by value so that the strings outlive the parse. On a
// rejected command line std::get throws after the failed expectation, so no run starts from it.
CommandLine command_of(std::vector<std::string> arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  auto parsed = parse_command_line(views);
  EXPECT_TRUE(std::holds_alternative<CommandLine>(parsed));
  return std::get<CommandLine>(parsed);
}

struct RunResult {
  int status;
  std::string err;
};

// Runs an already parsed command on the caller's host, which lets a test supply a window or a
// failing display. Standard output is dropped; the error text comes back for use in failure
// messages.
RunResult run_on(Host& host, const CommandLine& command, void (*program)()) {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;  // the key after a failed start is the end of input
  const int status = run_command_on(host, command, program, out, err, in);
  return {status, err.str()};
}

// Goes through the whole path from raw arguments, with no host passed in. `out` is the caller's,
// so a test can hand over a stream that fails.
RunResult run(std::vector<std::string_view> arguments, void (*program)(), std::ostream& out) {
  std::ostringstream err;
  std::istringstream in;
  const int status = run_program(arguments, program, out, err, in);
  return {status, err.str()};
}

void run_canal() {
  canal::main();
}

// Draws a changing picture for a second and a half, asking to be ended by `Signal` half-way.
template <int Signal>
void draw_then_raise() {
  std::int16_t driver = kDetect;
  std::int16_t mode = 0;
  initgraph(&driver, &mode, "");
  for (int i = 0; i < 15; ++i) {
    putpixel(i, 0, 15);
    delay(100);
    // Comes after the eighth delay, 800 ms into the drawing and ahead of the window's closing at
    // 1200 ms. Seven more steps would follow if the signal did not end the run.
    if (i == 7) std::raise(Signal);
  }
}

// Draws a changing picture for ever.
void draw_for_ever() {
  std::int16_t driver = kDetect;
  std::int16_t mode = 0;
  initgraph(&driver, &mode, "");
  for (int i = 0;; ++i) {
    // The column stays within 0 to 639 and the colour within 1 to 15, so no step draws in
    // background colour 0. When the column comes round again after 640 steps the colour has moved
    // on by 10, so the picture still changes.
    putpixel(i % 640, 0, 1 + i % 15);
    delay(100);
  }
}

// A live host on a clock that jumps to what it is asked to sleep until; its person closes the
// window at `close_at_ms`.
class ClosingWindow : public Host {
 public:
  explicit ClosingWindow(std::uint64_t close_at_ms) : close_at_ms_(close_at_ms) {}
  bool open_display() override { return true; }
  std::uint64_t clock_ms() override { return clock_ms_; }
  bool is_live() const override { return true; }
  void present(const Framebuffer&, const Region&) override {}
  void collect(HostInput& input) override {
    if (clock_ms_ >= close_at_ms_) input.control(HostControl::Kind::kEnd);
  }
  void sleep_until(std::optional<std::uint64_t> clock_ms) override {
    // Time neither runs backwards nor passes the closing time. With a close at 1200 and the clock
    // at 800, a request for 700 leaves 800, and one for 1300 or for no time at all gives 1200,
    // where collect reports the end.
    clock_ms_ = std::min(std::max(clock_ms.value_or(close_at_ms_), clock_ms_), close_at_ms_);
  }

 private:
  std::uint64_t clock_ms_ = 0;
  std::uint64_t close_at_ms_;
};

// One way for a run to end, with the exit status expected of it. `name` becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct Ending {
  const char* name;
  std::vector<std::string> arguments;  // besides the outputs
  void (*program)();
  bool window;  // on a window that is closed at 1200 ms
  int status;
};

class EveryEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(EveryEnding, CompletesTheRecordingTheTraceAndThePictures) {
  const Ending& c = GetParam();
  TempDir dir;
  // Not a GIF, so gif_frames would give -1 if the run left this file in place.
  write_text(dir / "run.gif", "old");
  std::vector<std::string> arguments = c.arguments;
  arguments.insert(arguments.end(), {"--record", dir / "run.gif", "--trace", dir / "run.json"});
  if (!c.window) arguments.insert(arguments.end(), {"--snapshot", "end:" + dir / "end.png"});
  HeadlessHost headless;
  ClosingWindow window(1200);
  const RunResult result =
      run_on(c.window ? static_cast<Host&>(window) : headless, command_of(arguments), c.program);
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_GE(gif_frames(dir / "run.gif"), 1) << "a whole GIF, replacing the old file";
  EXPECT_TRUE(ends_the_trace(read_text(dir / "run.json"), c.status)) << read_text(dir / "run.json");
  std::vector<std::string> expected = {"run.gif", "run.json"};
  // The expected list is in alphabetical order, which puts end.png ahead of the two run files.
  if (!c.window) expected.insert(expected.begin(), "end.png");
  EXPECT_EQ(dir.names(), expected) << "every output in place, no temporary file left";
}

// Headless, a signal gives 128 plus its number, so 143 for SIGTERM and 129 for SIGHUP; in a window
// the same signals count as an ordinary end with 0. A key script that runs out gives 3.
INSTANTIATE_TEST_SUITE_P(
    Ways, EveryEnding,
    ::testing::Values(
        Ending{"EscInTheMenu", {"--headless", "--keys", "x\\e"}, run_canal, false, 0},
        Ending{"ScriptRunsOut", {"--headless", "--keys", "x"}, run_canal, false, 3},
        Ending{"Until", {"--headless", "--until", "1500"}, draw_for_ever, false, 0},
        Ending{"Sigterm", {"--headless"}, draw_then_raise<SIGTERM>, false, 128 + SIGTERM},
        Ending{"SigtermInTheWindow", {}, draw_then_raise<SIGTERM>, true, 0},
        // A closed terminal, a dropped connection.
        Ending{"Sighup", {"--headless"}, draw_then_raise<SIGHUP>, false, 128 + SIGHUP},
        Ending{"SighupInTheWindow", {}, draw_then_raise<SIGHUP>, true, 0},
        Ending{"ClosedWindow", {}, draw_for_ever, true, 0}),
    [](const auto& info) { return info.param.name; });

TEST(RunOutputs, ARunThatCannotStartGraphicsLeavesEveryNamedFileAsItWas) {
  TempDir dir;
  for (const char* name : {"keep.gif", "keep.json", "keep.png"})
    write_text(dir / name, "important");
  canal_test::TestHost host;
  // Failing from the first call on stops the run at start-up, before there is anything to record.
  host.fail_display_from_call(1);
  const RunResult result =
      run_on(host,
             command_of({"--headless", "--record", dir / "keep.gif", "--trace", dir / "keep.json",
                         "--snapshot", "end:" + dir / "keep.png"}),
             run_canal);
  EXPECT_EQ(result.status, 1);
  for (const char* name : {"keep.gif", "keep.json", "keep.png"})
    EXPECT_EQ(read_text(dir / name), "important") << name;
  // Also shows that no temporary file was left beside the three.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"keep.gif", "keep.json", "keep.png"}));
}

TEST(RunOutputs, ARunThatLosesItsDisplayLaterStillWritesItsOutputs) {
  // Display calls: 1 start-up, 2 first menu, 3 the demonstration, 4 the menu after it.
  TempDir dir;
  canal_test::TestHost host;
  // The first three calls succeed, so the demonstration is played and recorded before the menu
  // after it fails. That is why more than one frame is expected below.
  host.fail_display_from_call(4);
  const RunResult result =
      run_on(host,
             command_of({"--headless", "--keys", "\\r20\\r{wait 100}x", "--record",
                         dir / "pass.gif", "--trace", dir / "pass.json"}),
             run_canal);
  EXPECT_EQ(result.status, 1);
  EXPECT_GT(gif_frames(dir / "pass.gif"), 1);
  EXPECT_TRUE(ends_the_trace(read_text(dir / "pass.json"), 1));
}

TEST(RunOutputs, AnOutputThatCannotBeWrittenIsReportedAndTheRunEndsWithOne) {
  for (const char* failing : {"--record", "--snapshot"}) {
    TempDir dir;
    // Compared as a string_view because == on two `const char*` would compare addresses.
    const bool record_fails = failing == std::string_view("--record");
    // /dev/full can be opened but refuses each write with "No space left on device", so the
    // failure arises while writing and not on opening.
    const std::string gif = record_fails ? "/dev/full" : dir / "run.gif";
    const std::string png = record_fails ? dir / "end.png" : "/dev/full";
    const std::string snapshot = "end:" + png;
    const std::string trace = dir / "run.json";
    std::ostringstream out;
    const RunResult result = run(
        {"--headless", "--keys", "x", "--record", gif, "--snapshot", snapshot, "--trace", trace},
        run_canal, out);
    EXPECT_EQ(result.status, 1) << failing;
    EXPECT_NE(result.err.find("canal: cannot write /dev/full: No space left on device\n"),
              std::string::npos)
        << result.err;
    // Guards against an output being put in place by renaming over the device, or the device being
    // deleted in cleaning up after the failure.
    struct stat info {};
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device is still there";
    // The trace keeps 3, the status of a script that ran out, although the failed output turns the
    // status of the whole run into 1.
    EXPECT_TRUE(ends_the_trace(read_text(trace), 3)) << "the other outputs are still written";
    EXPECT_EQ(dir.names().size(), 2u) << "the other picture or recording is there too";
  }
}

TEST(ProgramRunner, OutputsAreOpenedOnlyAfterTheWholeCommandLineIsValid) {
  TempDir dir;
  // Valid and named ahead of the faulty argument in each case, so opening outputs while still
  // reading the arguments would leave new.png behind.
  const std::string picture = "end:" + dir / "new.png";
  const std::string missing = dir / "missing/a.gif";
  const std::string twice = dir / "x.png";
  struct Case {
    std::vector<std::string_view> arguments;
    int status;  // 1 for an output that cannot be created, 2 for a bad command line
  };
  // The faults are, in turn, a directory that does not exist, an unknown option, a key script that
  // is not valid UTF-8, and one path given to two outputs.
  const std::vector<Case> cases = {
      {{"--headless", "--snapshot", picture, "--record", missing}, 1},
      {{"--headless", "--snapshot", picture, "--bogus"}, 2},
      {{"--headless", "--snapshot", picture, "--keys", "\xC0\x9B"}, 2},
      {{"--headless", "--snapshot", picture, "--record", twice, "--trace", twice}, 2},
  };
  for (const auto& [arguments, status] : cases) {
    std::ostringstream out;
    const RunResult result = run(arguments, run_canal, out);
    EXPECT_EQ(result.status, status) << result.err;
    // Holds for status 1 too: the picture could have been created, yet nothing of it may remain
    // when the recording cannot.
    EXPECT_TRUE(dir.names().empty()) << result.err;
  }
}

TEST(ProgramRunner, HelpAndVersionEndWithOneWhenStandardOutputFails) {
  for (const std::string_view option : {"--help", "--version"}) {
    std::ostringstream working;
    EXPECT_EQ(run({option}, run_canal, working).status, 0) << option;
    // A stream without a buffer is bad from the start, so whatever is written to it fails.
    std::ostream broken(nullptr);
    const RunResult result = run({option}, run_canal, broken);
    EXPECT_EQ(result.status, 1) << option;
    // rfind from position 0 can match only at the start, so the message must open with this text;
    // the reason after it is left unchecked.
    EXPECT_EQ(result.err.rfind("canal: cannot write standard output: ", 0), 0u) << result.err;
  }
}

}  // namespace
