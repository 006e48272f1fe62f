// The command line: what it reads and what it refuses, and how the runner answers it.
#include <gtest/gtest.h>

#include "platform/app/command_line.h"
#include "platform/app/program_runner.h"
#include "platform/console/console.h"

#include <algorithm>
#include <sstream>

namespace {

using namespace platform;

TEST(CommandLine, KeyScriptFaultsAreCountedInBytes) {
  const struct {
    std::string_view script;
    const char* message;
  } cases[] = {
      {"ab\\q", "--keys: at byte 3: unknown escape \\q"},
      {"ЖЖ\\q", "--keys: at byte 5: unknown escape \\q"},
      {"Ж\xC0\x9B", "--keys: at byte 3: malformed UTF-8, an overlong form (C0 9B)"},
  };
  for (const auto& c : cases) {
    auto result = parse_command_line({"--headless", "--keys", c.script});
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(result)) << c.script;
    EXPECT_EQ(std::get<CommandLineError>(result).message, c.message);
  }
}

std::variant<CommandLine, CommandLineError> command(std::vector<std::string_view> arguments) {
  return parse_command_line(arguments);
}

TEST(CommandLine, ReadsAHeadlessRun) {
  auto result = command({"--headless", "--keys", "x{wait 5}y", "--until", "30000", "--snapshot",
                         "100:a.png", "--snapshot", "end:b.png"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(result));
  const auto& line = std::get<CommandLine>(result);
  EXPECT_TRUE(line.headless);
  EXPECT_EQ(line.keys.size(), 2u);
  EXPECT_EQ(line.until_ms, 30000u);
  EXPECT_EQ(line.outputs, (std::vector<OutputRequest>{{"--snapshot", "a.png", 100},
                                                      {"--snapshot", "b.png", std::nullopt}}));
  EXPECT_EQ(
      std::get<CommandLine>(command({"--headless", "--until", "18446744073709551615"})).until_ms,
      UINT64_MAX);
  EXPECT_EQ(std::get<CommandLine>(command({"--scale", "3"})).scale, 3);
  EXPECT_EQ(
      std::get<CommandLine>(command({"--keys", "\\r28\\r", "--start-at", "2200"})).start_at_ms,
      2200u);
  EXPECT_EQ(std::get<CommandLine>(command({"--help"})).action, CommandLine::Action::kHelp);
}

// What the window is made with: how it enlarges the picture, its caption band and its language.
TEST(CommandLine, ReadsHowTheWindowShowsThePicture) {
  const struct {
    std::vector<std::string_view> arguments;
    PictureFilter filter;
    bool caption;
    std::string language;
  } cases[] = {
      {{}, PictureFilter::kAuto, true, "uk"},
      {{"--filter", "nearest"}, PictureFilter::kNearest, true, "uk"},
      {{"--filter", "sharp", "--no-caption"}, PictureFilter::kSharp, false, "uk"},
      {{"--lang", "en", "--fullscreen"}, PictureFilter::kAuto, true, "en"},
  };
  for (const auto& c : cases) {
    const auto line = std::get<CommandLine>(command(c.arguments));
    EXPECT_EQ(line.filter, c.filter) << c.arguments.size();
    EXPECT_EQ(line.caption, c.caption) << c.arguments.size();
    EXPECT_EQ(line.language, c.language) << c.arguments.size();
  }
}

class CommandLineErrors : public ::testing::TestWithParam<std::vector<std::string_view>> {};

TEST_P(CommandLineErrors, AreRefused) {
  EXPECT_TRUE(std::holds_alternative<CommandLineError>(command(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CommandLineErrors,
    ::testing::Values(std::vector<std::string_view>{"--frobnicate"},
                      std::vector<std::string_view>{"--headless", "--keys"},
                      std::vector<std::string_view>{"--headless", "--until", "-1"},
                      std::vector<std::string_view>{"--headless", "--until",
                                                    "18446744073709551616"},
                      std::vector<std::string_view>{"--headless", "--until", "2e9"},
                      std::vector<std::string_view>{"--headless", "--snapshot", "a.png"},
                      std::vector<std::string_view>{"--headless", "--snapshot", "soon:a.png"},
                      std::vector<std::string_view>{"--scale", "0"},
                      std::vector<std::string_view>{"--until", "5"},
                      std::vector<std::string_view>{"--speed", "0.1"},
                      std::vector<std::string_view>{"--speed", "fast"},
                      std::vector<std::string_view>{"--headless", "--keys", "{nope}"},
                      std::vector<std::string_view>{"--headless", "--record-from", "5"},
                      std::vector<std::string_view>{"--record", "a.gif", "--record-to", "1s"},
                      std::vector<std::string_view>{"--record", "a.gif", "--record-from", "500",
                                                    "--record-to", "400"},
                      std::vector<std::string_view>{"--record", "a.gif", "--record-from", "500",
                                                    "--record-to", "500"},
                      std::vector<std::string_view>{"--image-scale", "0"},
                      std::vector<std::string_view>{"--image-scale", "9"},
                      std::vector<std::string_view>{"--filter", "bilinear"},
                      std::vector<std::string_view>{"--filter"},
                      std::vector<std::string_view>{"--lang", "de"},
                      std::vector<std::string_view>{"--start-at", "2.2s"},
                      std::vector<std::string_view>{"--headless", "--start-at", "2200"}));

}  // namespace

namespace {

void pause_forever() {
  while (true)
    platform::delay(100);
}

struct RunOutput {
  int status;
  std::string out;
  std::string err;
};

RunOutput run(std::vector<std::string_view> arguments, bool err_is_terminal) {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  const int status = platform::run_program(arguments, pause_forever, out, err, in, err_is_terminal);
  return {status, out.str(), err.str()};
}

TEST(ProgramRunner, ShowsProgressOnlyOnATerminalAndNamesTheStop) {
  const RunOutput terminal = run({"--headless", "--until", "2000"}, true);
  EXPECT_EQ(terminal.status, 0) << "the run did what --until asked";
  EXPECT_NE(terminal.err.find("\rprogram time "), std::string::npos) << terminal.err;
  EXPECT_NE(terminal.err.find(" of 2000 ms"), std::string::npos);
  EXPECT_NE(terminal.err.find("\r\x1b[Kstopped at 2000 ms, as --until asked\n"), std::string::npos)
      << "the progress line is cleared before the stop line";
  const RunOutput piped = run({"--headless", "--until", "2000"}, false);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "") << "nothing in a script's log";
}

// One line that names the mistake and one that says where help is, so that both stay on the
// screen; the usage itself only on --help.
TEST(ProgramRunner, BadCommandLineShowsTheFaultAndWhereHelpIs) {
  for (const auto& arguments : std::vector<std::vector<std::string_view>>{
           {"--until"}, {"--bogus"}, {"--filter", "blurry"}, {"--scale", "0"}}) {
    const RunOutput bad = run(arguments, false);
    EXPECT_EQ(bad.status, 2) << arguments[0];
    ASSERT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 2) << bad.err;
    EXPECT_EQ(bad.err.rfind("canal: ", 0), 0u) << bad.err;
    EXPECT_TRUE(bad.err.ends_with("\nTry 'canal --help' for more information.\n")) << bad.err;
  }
  EXPECT_EQ(run({"--until"}, false).err,
            "canal: --until needs a value\nTry 'canal --help' for more information.\n");
}

}  // namespace
