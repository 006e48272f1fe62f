// Output files: written whole or not at all, devices and pipes directly, nothing removed that
// the writer did not create; and the check of a command line's outputs before a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

#include "platform/app/command_line.h"
#include "platform/app/output_check.h"
#include "platform/app/output_file.h"
#include "platform/app/picture_capture.h"
#include "tests/output_test_support.h"

namespace {

using canal_test::read_text;
using canal_test::TempDir;
using canal_test::write_text;
using platform::OutputFile;
using platform::OutputTarget;

std::unique_ptr<OutputFile> open_output(const std::string& name, std::ostream& standard_output) {
  int error_number = 0;
  auto file = OutputFile::open(name, standard_output, error_number);
  EXPECT_TRUE(file) << name << ": " << platform::error_text(error_number);
  return file;
}

std::unique_ptr<OutputFile> open_output(const std::string& name) {
  static std::ostringstream unused;
  return open_output(name, unused);
}

bool is_character_device(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

TEST(OutputFile, ANewFileAppearsWholeOnCommitWithTheUsualPermissions) {
  TempDir dir;
  const mode_t old_mask = ::umask(022);
  auto file = open_output(dir / "new.png");
  ::umask(old_mask);
  ASSERT_TRUE(file);
  file->write("abc", 3);
  const auto before = dir.names();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].rfind(".new.png.", 0), 0u) << "a hidden temporary file beside the target";
  EXPECT_EQ(file->commit(), 0);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"new.png"});
  EXPECT_EQ(read_text(dir / "new.png"), "abc");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "new.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "0666 less the umask";
}

TEST(OutputFile, AnExistingFileStaysAsItWasUntilTheNewOneIsComplete) {
  TempDir dir;
  write_text(dir / "a.gif", "old");
  auto file = open_output(dir / "a.gif");
  ASSERT_TRUE(file);
  file->write("new contents", 12);
  EXPECT_EQ(read_text(dir / "a.gif"), "old");
  EXPECT_EQ(file->commit(), 0);
  EXPECT_EQ(read_text(dir / "a.gif"), "new contents");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.gif"});
}

TEST(OutputFile, AnOutputDroppedBeforeCommitLeavesTheDirectoryAsItWas) {
  for (const bool exists : {false, true}) {
    TempDir dir;
    if (exists) write_text(dir / "a.gif", "old");
    const auto before = dir.names();
    open_output(dir / "a.gif")->write("new", 3);
    EXPECT_EQ(dir.names(), before) << "target existed: " << exists;
    if (exists) {
      EXPECT_EQ(read_text(dir / "a.gif"), "old");
    }
  }
}

// A file size limit makes writes fail as a full disk would, with EFBIG instead of SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(OutputFile, AFailedWriteKeepsTheTargetAndRemovesOnlyItsOwnTemporaryFile) {
  TempDir dir;
  write_text(dir / "a.gif", "old");
  write_text(dir / "other", "someone else's");
  const std::string big(300 * 1024, 'x');  // more than the buffer, so some writes fail early
  auto file = open_output(dir / "a.gif");
  ASSERT_TRUE(file);
  {
    const FileSizeLimit limit(4096);
    file->write(big.data(), big.size());
    EXPECT_EQ(file->commit(), EFBIG);
  }
  EXPECT_EQ(read_text(dir / "a.gif"), "old");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.gif", "other"}));
}

TEST(OutputFile, ADeviceIsWrittenDirectlyAndNeverRemoved) {
  auto full = open_output("/dev/full");
  ASSERT_TRUE(full);
  full->write("abc", 3);
  EXPECT_EQ(full->commit(), ENOSPC);
  full.reset();
  EXPECT_TRUE(is_character_device("/dev/full"));
  auto null = open_output("/dev/null");
  ASSERT_TRUE(null);
  null->write("abc", 3);
  EXPECT_EQ(null->commit(), 0) << "a device that cannot sync is not a failure";
}

TEST(OutputFile, AFifoIsWrittenDirectly) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto file = open_output(fifo);
  ASSERT_TRUE(file);
  file->write("through", 7);
  EXPECT_EQ(file->commit(), 0);
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  ::close(reader);
  EXPECT_EQ(std::string(got), "through");
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"fifo"});
}

TEST(OutputFile, StandardOutputIsTheStreamAndItsFailureIsReported) {
  std::ostringstream out;
  auto file = open_output("-", out);
  ASSERT_TRUE(file);
  file->write("line\n", 5);
  EXPECT_EQ(file->commit(), 0);
  EXPECT_EQ(out.str(), "line\n");
  std::ostream broken(nullptr);  // every write fails
  auto failing = open_output("-", broken);
  ASSERT_TRUE(failing);
  failing->write("line\n", 5);
  EXPECT_NE(failing->commit(), 0);
}

TEST(OutputFile, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  write_text(dir / "real/a.png", "old");
  std::filesystem::create_symlink("real/a.png", dir.path() / "link.png");
  auto file = open_output(dir / "link.png");
  ASSERT_TRUE(file);
  file->write("new", 3);
  EXPECT_EQ(file->commit(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.png"));
  EXPECT_EQ(read_text(dir / "real/a.png"), "new");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.png", "real"}));
}

TEST(OutputFile, CommitNewNeverReplacesAFileThatAppearedMeanwhile) {
  TempDir dir;
  auto file = open_output(dir / "picture.png");
  ASSERT_TRUE(file);
  file->write("mine", 4);
  write_text(dir / "picture.png", "theirs");
  EXPECT_EQ(file->commit_new(), EEXIST);
  EXPECT_EQ(read_text(dir / "picture.png"), "theirs");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"picture.png"});
}

TEST(ResolveOutput, SaysWhyANameCannotBeWrittenWithoutCreatingAnything) {
  TempDir dir;
  write_text(dir / "file", "");
  const struct {
    std::string name;
    int error_number;
  } cases[] = {
      {"", ENOENT},
      {dir / "missing/a.png", ENOENT},
      {dir.path().string(), EISDIR},
      {dir / "", EISDIR},
      {dir / ".", EISDIR},
      {dir / "..", EISDIR},
      {dir / "file/a.png", ENOTDIR},
  };
  for (const auto& c : cases) {
    OutputTarget target;
    EXPECT_EQ(platform::resolve_output(c.name, target), c.error_number) << c.name;
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"file"});
}

TEST(ResolveOutput, KnowsFilesDevicesPipesAndStandardOutput) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  write_text(dir / "old.png", "");
  const struct {
    std::string name;
    OutputTarget::Kind kind;
  } cases[] = {
      {"-", OutputTarget::Kind::kStandardOutput},   {"/dev/null", OutputTarget::Kind::kDirect},
      {dir / "fifo", OutputTarget::Kind::kDirect},  {dir / "old.png", OutputTarget::Kind::kFile},
      {dir / "new.png", OutputTarget::Kind::kFile},
  };
  for (const auto& c : cases) {
    OutputTarget target;
    ASSERT_EQ(platform::resolve_output(c.name, target), 0) << c.name;
    EXPECT_EQ(target.kind, c.kind) << c.name;
  }
}

TEST(OutputTarget, TwoNamesOfOneFileAreOneFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  write_text(dir / "a.gif", "");
  std::filesystem::create_hard_link(dir.path() / "a.gif", dir.path() / "hard.gif");
  std::filesystem::create_symlink("a.gif", dir.path() / "soft.gif");
  write_text(dir / "b.gif", "");
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {dir / "a.gif", dir / "x/../a.gif", true},
      {dir / "a.gif", dir / "./a.gif", true},
      {dir / "new.gif", dir / "x/../new.gif", true},
      {dir / "a.gif", dir / "hard.gif", true},
      {dir / "a.gif", dir / "soft.gif", true},
      {"-", "-", true},
      {dir / "a.gif", dir / "b.gif", false},
      {dir / "new.gif", dir / "x/new.gif", false},
      {"-", dir / "a.gif", false},
  };
  for (const auto& c : cases) {
    OutputTarget first, second;
    ASSERT_EQ(platform::resolve_output(c.first, first), 0) << c.first;
    ASSERT_EQ(platform::resolve_output(c.second, second), 0) << c.second;
    EXPECT_EQ(first.same_file(second), c.same) << c.first << " and " << c.second;
  }
}

std::optional<platform::OutputProblem> problem_of(std::vector<std::string> arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  auto parsed = platform::parse_command_line(views);
  const auto* command = std::get_if<platform::CommandLine>(&parsed);
  if (command == nullptr) {
    ADD_FAILURE() << "bad command line: " << std::get<platform::CommandLineError>(parsed).message;
    return std::nullopt;
  }
  return platform::check_outputs(*command);
}

TEST(CheckOutputs, OneFileNamedTwiceIsAUsageErrorAndAnUnwritableOneIsNot) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  const struct {
    std::vector<std::string> arguments;
    std::optional<bool> usage_error;  // nothing: no problem
    const char* message_part;
  } cases[] = {
      {{"--headless", "--snapshot", "end:" + dir / "a.png", "--record", dir / "x/../a.png"},
       true,
       "name one file"},
      {{"--headless", "--snapshot", "1:" + dir / "a.png", "--snapshot", "2:" + dir / "a.png"},
       true,
       "--snapshot"},
      {{"--trace", "-", "--record", "-"}, true, "--record - and --trace -"},
      {{"--headless", "--record", dir / "missing/a.gif"}, false, "No such file or directory"},
      {{"--trace", dir.path().string()}, false, "Is a directory"},
      {{"--headless", "--snapshot", "end:" + dir / "a.png", "--record", dir / "a.gif", "--trace",
        "-"},
       std::nullopt,
       ""},
  };
  for (const auto& c : cases) {
    const auto problem = problem_of(c.arguments);
    ASSERT_EQ(problem.has_value(), c.usage_error.has_value()) << c.arguments.back();
    if (!problem) continue;
    EXPECT_EQ(problem->usage_error, *c.usage_error) << problem->message;
    EXPECT_NE(problem->message.find(c.message_part), std::string::npos) << problem->message;
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"x"}) << "checking creates nothing";
}

}  // namespace

namespace {

using platform::capture_picture;

TEST(PictureCapture, SavesUnderANewNameAndNeverReplacesAFile) {
  TempDir dir;
  const platform::Framebuffer screen;
  std::ostringstream err;
  const std::time_t when = 0;
  const auto first = capture_picture(screen, dir.path().string(), when, err);
  ASSERT_TRUE(first) << err.str();
  const std::string stem = first->substr(0, first->size() - 4);
  write_text(stem + "-2.png", "someone's");
  const auto second = capture_picture(screen, dir.path().string(), when, err);
  ASSERT_TRUE(second) << err.str();
  EXPECT_EQ(*second, stem + "-3.png");
  EXPECT_EQ(read_text(stem + "-2.png"), "someone's");
  EXPECT_EQ(read_text(*first).substr(1, 3), "PNG");
  EXPECT_EQ(read_text(*first), read_text(*second));
  EXPECT_EQ(dir.names().size(), 3u) << "no temporary file left";
}

TEST(PictureCapture, ADirectoryThatCannotTakeThePictureIsReported) {
  TempDir dir;
  std::ostringstream err;
  EXPECT_FALSE(capture_picture(platform::Framebuffer(), dir / "missing", 0, err));
  EXPECT_NE(err.str().find("No such file or directory"), std::string::npos) << err.str();
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
