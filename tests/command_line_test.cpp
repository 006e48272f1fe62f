// The command line: what it reads and what it refuses, and how the runner answers it.
#include <gtest/gtest.h>

#include "platform/app/command_line.h"
#include "platform/app/program_runner.h"
#include "platform/app/user_language.h"
#include "platform/console/console.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

using namespace platform;

// Positions start at 1 and count bytes, not letters: after two Latin letters the backslash is byte
// 3, after two Cyrillic ones, of two bytes each, it is byte 5. In the last case the bad sequence
// starts right after one such letter, at byte 3. The whole message is compared, so a change of its
// wording fails here as well.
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

// Gives the tests one call that takes a braced list. The arguments are views and own no text, so
// what they point at must outlive the call; literals do.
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
  // A moment of 'end' becomes an empty time, so it cannot be mistaken for 0 ms or any other real
  // moment.
  EXPECT_EQ(line.outputs, (std::vector<OutputRequest>{{"--snapshot", "a.png", 100},
                                                      {"--snapshot", "b.png", std::nullopt}}));
  // The largest 64-bit number is still a moment; one more is among the refused lines below.
  // std::get throws when the line was refused, so these short checks fail without an ASSERT of
  // their own.
  EXPECT_EQ(
      std::get<CommandLine>(command({"--headless", "--until", "18446744073709551615"})).until_ms,
      UINT64_MAX);
  EXPECT_EQ(std::get<CommandLine>(command({"--scale", "3"})).scale, 3);
  EXPECT_EQ(
      std::get<CommandLine>(command({"--keys", "\\r28\\r", "--start-at", "2200"})).start_at_ms,
      2200u);
  EXPECT_EQ(std::get<CommandLine>(command({"--start-at", "86400000"})).start_at_ms, 86400000u)
      << "a day, the latest moment a page's address names too";
  EXPECT_EQ(std::get<CommandLine>(command({"--help"})).action, CommandLine::Action::kHelp);
}

// What the window is made with: how it enlarges the picture, its caption band and its language.
TEST(CommandLine, ReadsHowTheWindowShowsThePicture) {
  const struct {
    std::vector<std::string_view> arguments;
    PictureFilter filter;
    bool caption;
    std::optional<std::string> language;  // nothing: the user's
  } cases[] = {
      {{}, PictureFilter::kAuto, true, std::nullopt},
      {{"--filter", "nearest"}, PictureFilter::kNearest, true, std::nullopt},
      {{"--filter", "sharp", "--no-caption"}, PictureFilter::kSharp, false, std::nullopt},
      {{"--lang", "en", "--fullscreen"}, PictureFilter::kAuto, true, "en"},
      {{"--lang", "uk"}, PictureFilter::kAuto, true, "uk"},
  };
  for (const auto& c : cases) {
    // Taken by value: the variant is a temporary that ends with this statement, and a reference
    // into it would dangle.
    const auto line = std::get<CommandLine>(command(c.arguments));
    EXPECT_EQ(line.filter, c.filter) << c.arguments.size();
    EXPECT_EQ(line.caption, c.caption) << c.arguments.size();
    EXPECT_EQ(line.language, c.language) << c.arguments.size();
  }
}

// The forms of GNU programs: a value after "=" or as the next argument, "--" ends the options,
// an argument that is no option is named, and the first of --help and --version wins.
TEST(CommandLine, ReadsTheFormsOfGnuOptions) {
  // The line is read from left to right and settled by the first --help or --version: '--version
  // --bogus' is a request for the version, while '--bogus --help' is refused at its first word.
  // After '--' nothing is an option, so even --help there is an unexpected argument. A scale of 0
  // stands for an option not given, as '--scale=0' itself is refused.
  const struct {
    std::vector<std::string_view> arguments;
    std::string fault;  // empty: the line is read
    int scale;
    CommandLine::Action action;
  } cases[] = {
      {{"--scale=2"}, "", 2, CommandLine::Action::kRun},
      {{"--scale", "2"}, "", 2, CommandLine::Action::kRun},
      {{"--scale", "2", "--"}, "", 2, CommandLine::Action::kRun},
      {{"--"}, "", 0, CommandLine::Action::kRun},
      {{"x"}, "unexpected argument x", 0, CommandLine::Action::kRun},
      {{"--scale", "2", "x"}, "unexpected argument x", 0, CommandLine::Action::kRun},
      {{"-"}, "unexpected argument -", 0, CommandLine::Action::kRun},
      {{"--", "--scale=2"}, "unexpected argument --scale=2", 0, CommandLine::Action::kRun},
      {{"--", "--help"}, "unexpected argument --help", 0, CommandLine::Action::kRun},
      {{"--help", "--version"}, "", 0, CommandLine::Action::kHelp},
      {{"--version", "--help"}, "", 0, CommandLine::Action::kVersion},
      {{"--version", "--bogus"}, "", 0, CommandLine::Action::kVersion},
      {{"--until", "5", "--help"}, "", 0, CommandLine::Action::kHelp},
      {{"--bogus", "--help"}, "unknown option --bogus", 0, CommandLine::Action::kRun},
      {{"--scale="}, "--scale needs a whole number 1 to 16", 0, CommandLine::Action::kRun},
      {{"--scale=0"}, "--scale needs a whole number 1 to 16", 0, CommandLine::Action::kRun},
      {{"--help=all"}, "--help takes no value", 0, CommandLine::Action::kRun},
      {{"--headless=yes"}, "--headless takes no value", 0, CommandLine::Action::kRun},
      {{"--scale"}, "--scale needs a value", 0, CommandLine::Action::kRun},
      {{"--bogus=1"}, "unknown option --bogus", 0, CommandLine::Action::kRun},
      {{"-x"}, "unknown option -x", 0, CommandLine::Action::kRun},
  };
  for (const auto& c : cases) {
    const auto result = command(c.arguments);
    std::string shown;
    for (const auto argument : c.arguments)
      shown += std::string(argument) + " ";
    if (!c.fault.empty()) {
      ASSERT_TRUE(std::holds_alternative<CommandLineError>(result)) << shown;
      EXPECT_EQ(std::get<CommandLineError>(result).message, c.fault) << shown;
      continue;
    }
    // The fault's text is fetched only when the assertion fails, and only then does the result
    // hold a CommandLineError; std::get would throw otherwise.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(result))
        << shown << std::get<CommandLineError>(result).message;
    EXPECT_EQ(std::get<CommandLine>(result).scale, c.scale) << shown;
    EXPECT_EQ(std::get<CommandLine>(result).action, c.action) << shown;
  }
}

// Every option that takes a value takes it after "=" just as well: the same line either way.
TEST(CommandLine, EveryValueTakesBothForms) {
  const std::vector<std::pair<std::string_view, std::string_view>> options = {
      {"--keys", "x{wait 5}y"}, {"--until", "30000"},   {"--snapshot", "100:a.png"},
      {"--record", "b.gif"},    {"--trace", "-"},       {"--record-from", "5"},
      {"--record-to", "9"},     {"--image-scale", "2"}, {"--capture-dir", "pictures"},
      {"--speed", "2.5"},       {"--filter", "sharp"},  {"--lang", "en"},
  };
  // Owns the joined texts that the views in attached point at. All are added before the first view
  // is taken, because a growing vector moves its strings and a short string's letters can move
  // with it.
  std::vector<std::string> joined;
  std::vector<std::string_view> separate = {"--headless"};
  for (const auto& [option, value] : options) {
    joined.push_back(std::string(option) + "=" + std::string(value));
    separate.push_back(option);
    separate.push_back(value);
  }
  std::vector<std::string_view> attached = {"--headless"};
  for (const std::string& argument : joined)
    attached.push_back(argument);
  const auto apart = command(separate);
  const auto together = command(attached);
  ASSERT_TRUE(std::holds_alternative<CommandLine>(apart))
      << std::get<CommandLineError>(apart).message;
  ASSERT_TRUE(std::holds_alternative<CommandLine>(together))
      << std::get<CommandLineError>(together).message;
  const CommandLine& a = std::get<CommandLine>(apart);
  const CommandLine& b = std::get<CommandLine>(together);
  // Comparing the two lines with each other is not enough, since a value dropped in both forms
  // would look equal; so most values are also checked against what was written. The keys are
  // compared by count alone.
  EXPECT_EQ(a.outputs, b.outputs);
  EXPECT_EQ(a.keys.size(), b.keys.size());
  EXPECT_EQ(b.until_ms, 30000u);
  EXPECT_EQ(b.record_from_ms, 5u);
  EXPECT_EQ(b.record_to_ms, 9u);
  EXPECT_EQ(b.image_scale, 2);
  EXPECT_EQ(b.capture_dir, "pictures");
  EXPECT_EQ(b.speed, 2.5);
  EXPECT_EQ(b.filter, PictureFilter::kSharp);
  EXPECT_EQ(b.language, "en");
  // Apart from the list above, as --start-at does not go with the --headless that both lines begin
  // with. Index 0 is CommandLine, the first type of the variant.
  EXPECT_EQ(command({"--keys=\\r28\\r", "--start-at=2200"}).index(), 0u);
  EXPECT_EQ(std::get<CommandLine>(command({"--scale=3", "--start-at=2200"})).start_at_ms, 2200u);
}

// The window's language: --lang, else the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, when the program has captions in it, else Ukrainian.
TEST(UserLanguage, FollowsTheLocaleVariablesAsTheCLibraryReadsThem) {
  using Environment = std::map<std::string, std::string>;
  // The search does not go on past a variable whose language has no captions: LC_ALL=C with
  // LANG=en_US.UTF-8 gives uk, though LANG alone would give en. An empty LC_ALL is passed over.
  // The language part must match whole: 'en_GB@euro' gives en, 'english' does not.
  const struct {
    std::optional<std::string> asked;
    Environment environment;
    const char* language;
  } cases[] = {
      {std::nullopt, {}, "uk"},
      {std::nullopt, {{"LANG", "en_US.UTF-8"}}, "en"},
      {std::nullopt, {{"LANG", "en"}}, "en"},
      {std::nullopt, {{"LANG", "en_GB@euro"}}, "en"},
      {std::nullopt, {{"LANG", "uk_UA.UTF-8"}}, "uk"},
      {std::nullopt, {{"LANG", "C"}}, "uk"},
      {std::nullopt, {{"LANG", "C.UTF-8"}}, "uk"},
      {std::nullopt, {{"LANG", "POSIX"}}, "uk"},
      {std::nullopt, {{"LANG", "de_DE.UTF-8"}}, "uk"},
      {std::nullopt, {{"LANG", "english"}}, "uk"},
      {std::nullopt, {{"LANG", "uk_UA.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "en"},
      {std::nullopt, {{"LC_MESSAGES", "en_US.UTF-8"}, {"LC_ALL", "uk_UA.UTF-8"}}, "uk"},
      {std::nullopt, {{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, "uk"},
      {std::nullopt, {{"LC_ALL", "de_DE"}, {"LANG", "en_US.UTF-8"}}, "uk"},
      {std::nullopt, {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_US.UTF-8"}}, "en"},
      {"uk", {{"LANG", "en_US.UTF-8"}}, "uk"},
      {"en", {{"LC_ALL", "uk_UA.UTF-8"}}, "en"},
  };
  for (const auto& c : cases) {
    // Answers as getenv does: null for a variable that is not set, which differs from one that is
    // set but empty. The pointer leads into the case's own map, so it stays good through the call.
    const auto lookup = [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    std::string shown = c.asked.value_or("-");
    for (const auto& [name, value] : c.environment)
      shown += " " + name + "=" + value;
    EXPECT_EQ(user_language(c.asked, lookup), c.language) << shown;
  }
}

class CommandLineErrors : public ::testing::TestWithParam<std::vector<std::string_view>> {};

// Checks only that the line is refused, not why; the wording of messages is checked by the tables
// above.
TEST_P(CommandLineErrors, AreRefused) {
  EXPECT_TRUE(std::holds_alternative<CommandLineError>(command(GetParam())));
}

// Several lines stand just past a limit: 18446744073709551616 is one more than 64 bits hold,
// 86400001 is one more than the latest start, and a recording from 500 to 500 fails because its
// end must come after its beginning. Others are well formed but in the wrong company: --until
// needs --headless, --record-from needs a recording, and --start-at does not go with --headless.
// The views point at literals, so they are still good when the tests run.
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
                      std::vector<std::string_view>{"--start-at", "86400001"},
                      std::vector<std::string_view>{"--start-at", "9223372036854775808"},
                      std::vector<std::string_view>{"--headless", "--start-at", "2200"}));

}  // namespace

namespace {

// Never returns, so a run of it that ends was stopped by something else, in these tests by
// --until.
void pause_forever() {
  while (true)
    platform::delay(100);
}

struct RunOutput {
  int status;
  std::string out;
  std::string err;
};

// Runs the whole program against string streams and keeps what it wrote. The input is empty, so a
// read from it meets the end at once instead of waiting. Whether the error stream is a terminal is
// told, not found out, so both kinds of output can be tested anywhere.
RunOutput run(std::vector<std::string_view> arguments, bool err_is_terminal) {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  const int status = platform::run_program(arguments, pause_forever, out, err, in, err_is_terminal);
  return {status, out.str(), err.str()};
}

// Sets TERM for as long as it lives, and restores it.
class TermSetting {
 public:
  // The old value is copied before the change, because the text getenv points at may not outlive a
  // setenv. A null term removes the variable, which is not the same as an empty one.
  explicit TermSetting(const char* term) {
    if (const char* was = std::getenv("TERM")) was_ = was;
    term != nullptr ? ::setenv("TERM", term, 1) : ::unsetenv("TERM");
  }
  ~TermSetting() { was_ ? ::setenv("TERM", was_->c_str(), 1) : ::unsetenv("TERM"); }

 private:
  // Empty when TERM was not set, so that the destructor removes it rather than leaving an empty
  // string.
  std::optional<std::string> was_;
};

// A terminal that takes no escapes (TERM dumb or unset) gets the progress line cleared by
// spaces; others by the escape that clears the line.
TEST(ProgramRunner, ClearsTheProgressLineAsTheTerminalTakesIt) {
  const struct {
    const char* term;
    bool escapes;
  } cases[] = {
      {"xterm-256color", true}, {"linux", true}, {"dumb", false}, {"", false}, {nullptr, false}};
  for (const auto& c : cases) {
    const TermSetting term(c.term);
    const RunOutput shown = run({"--headless", "--until", "2000"}, true);
    const std::string name = c.term == nullptr ? "unset" : c.term;
    EXPECT_EQ(shown.status, 0) << name;
    EXPECT_NE(shown.err.find("\rprogram time "), std::string::npos) << name;
    EXPECT_EQ(shown.err.find('\x1b') != std::string::npos, c.escapes) << name;
    // With escapes: back to the first column, then erase to the end of the line. Without them the
    // line is overwritten with spaces, and only the last seven and the return are looked for, so
    // any longer run of spaces passes. The stop line must follow at once, or it would not start on
    // a cleared line.
    const std::string cleared = c.escapes ? "\r\x1b[K" : "       \r";
    EXPECT_NE(shown.err.find(cleared + "stopped at 2000 ms"), std::string::npos) << name;
  }
}

// --help ends with where bugs go; --version is written as GNU programs write it.
TEST(ProgramRunner, HelpAndVersionAreWrittenAsGnuProgramsWriteThem) {
  const RunOutput help = run({"--help", "--version"}, false);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage:", 0), 0u) << "the first of the two wins";
  // The help ends with a newline, so the search starts one character before it and finds the end
  // of the line above; what follows is the last line with its newline.
  const std::string last_line = help.out.substr(help.out.rfind('\n', help.out.size() - 2) + 1);
  EXPECT_EQ(last_line.rfind("Report bugs to: ", 0), 0u) << last_line;
  EXPECT_GT(last_line.size(), std::string("Report bugs to: \n").size()) << last_line;

  const RunOutput version = run({"--version", "--help"}, false);
  EXPECT_EQ(version.status, 0);
  std::istringstream lines(version.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_TRUE(first.starts_with("canal ")) << first;
  // Starts at 6, the length of 'canal ', so that only what follows the name must be digits and
  // dots.
  EXPECT_EQ(first.find_first_not_of("0123456789.", 6), std::string::npos) << first;
  EXPECT_TRUE(second.starts_with("commit ")) << second;
  EXPECT_NE(version.out.find("\nLicense GPL-2.0-or-later: "), std::string::npos) << version.out;
  EXPECT_TRUE(version.out.ends_with("There is NO WARRANTY, to the extent permitted by law.\n"))
      << version.out;
}

TEST(ProgramRunner, ShowsProgressOnlyOnATerminalAndNamesTheStop) {
  // Fixes TERM, as the clearing sequence expected below depends on it and the machine that runs
  // the tests may have none or a dumb one.
  const TermSetting term("xterm");
  const RunOutput terminal = run({"--headless", "--until", "2000"}, true);
  EXPECT_EQ(terminal.status, 0) << "the run did what --until asked";
  EXPECT_NE(terminal.err.find("\rprogram time "), std::string::npos) << terminal.err;
  EXPECT_NE(terminal.err.find(" of 2000 ms"), std::string::npos);
  EXPECT_NE(terminal.err.find("\r\x1b[Kstopped at 2000 ms, as --until asked\n"), std::string::npos)
      << "the progress line is cleared before the stop line";
  // The same run with one difference, so the empty error stream comes from the missing terminal;
  // even the stop line is left out.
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
    // Two newlines are two lines: the fault and the pointer to help. Usage printed here as well
    // would raise the count.
    ASSERT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 2) << bad.err;
    EXPECT_EQ(bad.err.rfind("canal: ", 0), 0u) << bad.err;
    EXPECT_TRUE(bad.err.ends_with("\nTry 'canal --help' for more information.\n")) << bad.err;
  }
  EXPECT_EQ(run({"--until"}, false).err,
            "canal: --until needs a value\nTry 'canal --help' for more information.\n");
}

}  // namespace
