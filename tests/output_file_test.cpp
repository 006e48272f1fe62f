// Output files: written whole or not at all, devices and pipes directly, nothing removed that
// the writer did not create; and the check of a command line's outputs before a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/app/command_line.h"
#include "platform/app/output_check.h"
#include "platform/app/output_file.h"
#include "platform/app/picture_capture.h"
#include "platform/run/end_signals.h"
#include "tests/output_test_support.h"

namespace {

using canal_test::read_text;
using canal_test::TempDir;
using canal_test::write_text;
using platform::OutputFile;
using platform::OutputTarget;

// A failed open is recorded as a test failure with its error text, yet the null pointer is still
// returned. The callers that go on using the file therefore stop with ASSERT_TRUE before they
// touch it.
std::unique_ptr<OutputFile> open_output(const std::string& name, std::ostream& standard_output) {
  int error_number = 0;
  auto file = OutputFile::open(name, standard_output, error_number);
  EXPECT_TRUE(file) << name << ": " << platform::error_text(error_number);
  return file;
}

// For names other than "-", where the stream plays no part in the checks. It is static so that it
// outlives every file returned from here, whatever such a file keeps of it.
std::unique_ptr<OutputFile> open_output(const std::string& name) {
  static std::ostringstream unused;
  return open_output(name, unused);
}

// lstat does not follow links, so a link left in the place of the device would not pass for it. A
// path that is gone gives false.
bool is_character_device(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

TEST(OutputFile, ANewFileAppearsWholeOnCommitWithTheUsualPermissions) {
  TempDir dir;
  // The mask belongs to the whole process. Fixing it at 022 makes the expected mode independent of
  // the environment: 0666 & ~022 = 0644. It is put back before the first ASSERT, which could leave
  // the test early.
  const mode_t old_mask = ::umask(022);
  auto file = open_output(dir / "new.png");
  ::umask(old_mask);
  ASSERT_TRUE(file);
  file->write("abc", 3);
  // Taken between write and commit, when the one entry must be the temporary file and the target's
  // name must not exist yet.
  const auto before = dir.names();
  ASSERT_EQ(before.size(), 1u);
  // rfind with position 0 can match at the start alone, so this is a prefix test. The rest of the
  // temporary name is left open.
  EXPECT_EQ(before[0].rfind(".new.png.", 0), 0u) << "a hidden temporary file beside the target";
  EXPECT_EQ(file->commit(), 0);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"new.png"});
  EXPECT_EQ(read_text(dir / "new.png"), "abc");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "new.png").c_str(), &info), 0);
  // The mask 0777 drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "0666 less the umask";
}

TEST(OutputFile, AnExistingFileStaysAsItWasUntilTheNewOneIsComplete) {
  TempDir dir;
  write_text(dir / "a.gif", "old");
  auto file = open_output(dir / "a.gif");
  ASSERT_TRUE(file);
  file->write("new contents", 12);
  // The write has been accepted but not committed, so a reader of the target's name still gets the
  // old contents.
  EXPECT_EQ(read_text(dir / "a.gif"), "old");
  EXPECT_EQ(file->commit(), 0);
  EXPECT_EQ(read_text(dir / "a.gif"), "new contents");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.gif"});
}

TEST(OutputFile, AnOutputDroppedBeforeCommitLeavesTheDirectoryAsItWas) {
  // Without a target the directory must end empty, which shows that the temporary file is removed.
  // With one, the old file must also survive.
  for (const bool exists : {false, true}) {
    TempDir dir;
    if (exists) write_text(dir / "a.gif", "old");
    const auto before = dir.names();
    // The returned pointer is a temporary that dies at the end of this statement, so the output is
    // destroyed after a write and without a commit.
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
  // Both the limit and the signal's handling belong to the whole process, so the earlier values
  // are kept for the destructor. The signal is ignored before the limit drops, because its default
  // action would end the test program.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    // Lowering the soft limit alone leaves the hard limit where it was, so an unprivileged process
    // may raise the soft one again afterwards.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The order mirrors the constructor: the limit goes back first, so no write can meet the small
  // limit with the signal's default action in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

// The output object is still alive when the directory is listed, so the failed commit itself must
// have removed the temporary file, not the destructor.
TEST(OutputFile, AFailedWriteKeepsTheTargetAndRemovesOnlyItsOwnTemporaryFile) {
  TempDir dir;
  write_text(dir / "a.gif", "old");
  write_text(dir / "other", "someone else's");
  const std::string big(300 * 1024, 'x');  // more than the buffer, so some writes fail early
  auto file = open_output(dir / "a.gif");
  ASSERT_TRUE(file);
  {
    // Of the 307200 bytes at most 4096 fit. The inner scope ends the limit before the checks
    // below, so that it covers little more than the write and the commit.
    const FileSizeLimit limit(4096);
    file->write(big.data(), big.size());
    // The write's own outcome is not looked at: an error met there has to be kept and handed out
    // by commit.
    EXPECT_EQ(file->commit(), EFBIG);
  }
  EXPECT_EQ(read_text(dir / "a.gif"), "old");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.gif", "other"}));
}

TEST(OutputFile, ADeviceIsWrittenDirectlyAndNeverRemoved) {
  // On Linux each write to /dev/full fails with ENOSPC, which gives a full disk without filling
  // one.
  auto full = open_output("/dev/full");
  ASSERT_TRUE(full);
  full->write("abc", 3);
  EXPECT_EQ(full->commit(), ENOSPC);
  // Destroying the output before the check matters, since a removal on destruction would otherwise
  // come too late to be seen.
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
  // The reader must come first: opening a FIFO to write waits for a reader, while a non-blocking
  // open to read returns at once. It also keeps the read below from hanging if nothing arrived.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto file = open_output(fifo);
  ASSERT_TRUE(file);
  file->write("through", 7);
  EXPECT_EQ(file->commit(), 0);
  // Zero-filled and longer than the 7 bytes expected, so the text is still terminated when it is
  // turned into a string.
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
  // A stream without a buffer has no system error to pass on, so the test asks for some non-zero
  // number and not for a particular one.
  EXPECT_NE(failing->commit(), 0);
}

// Ignores SIGPIPE while it lives, as a run does while its outputs are open.
class NoSigpipe {
 public:
  // std::signal returns the handler it replaces, so one call both installs the new one and saves
  // the old. By default SIGPIPE would end the process at the first write to a pipe without a
  // reader.
  NoSigpipe() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}
  ~NoSigpipe() { std::signal(SIGPIPE, previous_); }

 private:
  void (*previous_)(int);
};

// The file and the message stream share one buffer. The first line may wait there unwritten, and
// it is the tied stream's flush that meets EPIPE, outside any call on the file. Commit must still
// report that error and not a general one from a stream that has already failed.
TEST(OutputFile, TheStandardOutputReportsItsFirstFailureWhoeverMetIt) {
  const NoSigpipe no_sigpipe;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // nobody reads: writes fail with EPIPE
  platform::DescriptorBuffer buffer(ends[1], false);
  std::ostream out(&buffer);
  auto file = open_output("-", out);
  ASSERT_TRUE(file);
  file->write("line\n", 5);
  std::ostringstream message;  // a message stream tied to it, as the standard error is
  message.tie(&out);
  message << "stopped";  // writes out `out` first, which fails
  file->write("more\n", 5);
  EXPECT_EQ(file->commit(), EPIPE) << platform::error_text(file->commit());
  // The buffer keeps the error number itself, which a plain stream's state bits could not carry.
  EXPECT_EQ(buffer.error(), EPIPE);
  ::close(ends[1]);
}

// Sends SIGTERM to the thread that made it every 20 ms while it lives, so that a call that
// blocks there returns.
class SignalsToThisThread {
 public:
  // pthread_self is evaluated here, in the constructing thread, and not inside the sender, so the
  // signals go to the thread that is about to block.
  SignalsToThisThread() : target_(::pthread_self()), sender_([this] { send(); }) {}
  // The join waits for the sender's current round, some 20 ms at most in the usual case. After it
  // no further signal can be sent to the target.
  ~SignalsToThisThread() {
    stop_ = true;
    sender_.join();
  }

 private:
  // The flag is read before the sleep, so one more signal may go out after stop_ is set. Whatever
  // handles SIGTERM must therefore outlive this object.
  void send() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::pthread_kill(target_, SIGTERM);
    }
  }

  std::atomic<bool> stop_{false};
  pthread_t target_;
  // Declared last because members are initialised in this order: the thread starts running send()
  // at once and needs stop_ and target_ ready.
  std::thread sender_;
};

// Three calls that block are tried in turn: opening a FIFO without a reader, writing to it through
// an output file, and writing to it through a descriptor's stream buffer. Repeated signals are
// used because one could arrive before the call has begun to block.
TEST(OutputFile, ABlockedOpenOrWriteGivesUpWhenAnEndSignalComes) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Made before the first sender and alive past the last one, since SIGTERM by default ends the
  // process.
  const platform::EndSignals end_signals;
  const std::string big(1 << 20, 'x');  // more than a pipe holds
  {
    const SignalsToThisThread signals;
    int error_number = 0;
    std::ostringstream unused;
    EXPECT_FALSE(OutputFile::open(fifo, unused, error_number)) << "nobody opened it to read";
    EXPECT_TRUE(platform::interrupted_by_end_signal(error_number)) << error_number;
  }
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
  ASSERT_GE(reader, 0);
  {
    // Opened before the signals start, so that it is the write which gets interrupted and not the
    // open.
    auto file = open_output(fifo);
    ASSERT_TRUE(file);
    const SignalsToThisThread signals;
    file->write(big.data(), big.size());
    EXPECT_TRUE(platform::interrupted_by_end_signal(file->commit()));
  }
  // This open does not wait, because the reader from above is still there.
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  {
    platform::DescriptorBuffer buffer(writer, false);
    std::ostream out(&buffer);
    const SignalsToThisThread signals;
    out.write(big.data(), static_cast<std::streamsize>(big.size())).flush();
    EXPECT_TRUE(platform::interrupted_by_end_signal(buffer.error())) << buffer.error();
  }
  ::close(writer);
  ::close(reader);
  EXPECT_EQ(platform::requested_end_signal(), SIGTERM);
}

// An output call that would block for ever, run to its end: the error it ended with.
using BlockingCall = int (*)(const std::string& fifo);

// Gives 0 if the open succeeds after all, which the caller must not take for an interruption.
int open_fifo_nobody_reads(const std::string& fifo) {
  int error_number = 0;
  std::ostringstream unused;
  return OutputFile::open(fifo, unused, error_number) ? 0 : error_number;
}

// The reader is opened first, or open_output would block instead of the write. It stays open
// during the call so that the write waits for room and does not fail for want of a reader. A setup
// that fails gives -1, which is no error number of the system.
int write_fifo_nobody_empties(const std::string& fifo) {
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
  auto file = open_output(fifo);
  if (reader < 0 || !file) return -1;
  const std::string big(1 << 20, 'x');  // more than a pipe holds
  file->write(big.data(), big.size());
  return file->commit();
}

// The parameter is there to fit BlockingCall. The read end ends[0] is left open on purpose: with
// it closed the write would fail with EPIPE instead of blocking.
int write_full_pipe_as_standard_output(const std::string&) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  platform::DescriptorBuffer buffer(ends[1], false);
  std::ostream out(&buffer);
  const std::string big(1 << 20, 'x');
  out.write(big.data(), static_cast<std::streamsize>(big.size())).flush();
  return buffer.error();
}

// Whether `call` gives up, in a child process, for an end signal that comes after the call has
// looked for one and before it blocks: a signal held back until then. Such a call could only
// end if what it blocks in lets that signal in.
bool gives_up_for_a_late_end_signal(BlockingCall call, const std::string& fifo) {
  // A child process keeps the blocked signal, the environment variable and the handlers away from
  // the other tests, and it can be killed if the call hangs.
  const pid_t child = ::fork();
  if (child == 0) {
    // The wait for room after the signal is all this child would spend its time in.
    ::setenv(platform::kEndingWaitVariable, "10", 1);
    const platform::EndSignals end_signals;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &term, nullptr);
    // Raised while blocked, the signal stays pending and its handler does not run yet. It can be
    // delivered once something unblocks it, which the blocking call has to do while it waits.
    std::raise(SIGTERM);
    // Confirms that the signal has not been noticed yet; otherwise the call could give up early
    // and the test would prove nothing. The exit status 0 needs this and the interruption
    // together. _exit skips the exit handlers and stream buffers copied from the parent.
    const bool late = platform::requested_end_signal() == 0;
    ::_exit(late && platform::interrupted_by_end_signal(call(fifo)) ? 0 : 1);
  }
  int status = 0;
  // With WNOHANG waitpid returns 0 while the child still runs. The count adds up the 10 ms sleeps,
  // so a hanging child is given up after 1000 of them, about 10 seconds. SIGKILL is then needed,
  // as SIGTERM is blocked there, and the second waitpid collects the dead child.
  for (int waited_ms = 0; ::waitpid(child, &status, WNOHANG) == 0; waited_ms += 10) {
    if (waited_ms == 10000) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal fails the first condition, so a crash does not count as giving up.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(OutputFile, ABlockedOpenOrWriteGivesUpForAnEndSignalThatCameJustBeforeIt) {
  const std::pair<const char*, BlockingCall> calls[] = {
      {"open of a FIFO nobody reads", open_fifo_nobody_reads},
      {"write to a FIFO nobody empties", write_fifo_nobody_empties},
      {"write to standard output on a full pipe", write_full_pipe_as_standard_output},
  };
  for (const auto& [name, call] : calls) {
    // Each call gets a new FIFO, so no bytes or readers of the call before can change whether it
    // blocks.
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(gives_up_for_a_late_end_signal(call, fifo)) << name;
  }
}

// The tests' shorter wait after an end signal: only shorter, and only a whole number.
TEST(OutputFile, TheWaitAfterAnEndSignalIsShortenedOnlyByAWholeNumberBelowIt) {
  // The bound lies between 999, which is taken, and 1000, which gives the full wait. Zero is
  // allowed. "10ms" is refused as a whole and not read as 10, and the twenty nines exceed 64 bits,
  // so they too give the full wait.
  const std::pair<const char*, int> cases[] = {
      {"10", 10},
      {"0", 0},
      {"999", 999},
      {"1000", platform::kEndingWaitMs},
      {"60000", platform::kEndingWaitMs},
      {"-1", platform::kEndingWaitMs},
      {"", platform::kEndingWaitMs},
      {"10ms", platform::kEndingWaitMs},
      {"ten", platform::kEndingWaitMs},
      {"99999999999999999999", platform::kEndingWaitMs},
  };
  for (const auto& [text, wait_ms] : cases)
    EXPECT_EQ(platform::ending_wait_ms_from(text), wait_ms) << '"' << text << '"';
  // getenv returns a null pointer for a variable that is not set, so this is the ordinary case
  // outside the tests.
  EXPECT_EQ(platform::ending_wait_ms_from(nullptr), platform::kEndingWaitMs);
}

TEST(OutputFile, ASymbolicLinkStaysAndTheFileItNamesIsReplacedOrCreated) {
  for (const bool exists : {true, false}) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "real");
    if (exists) write_text(dir / "real/a.png", "old");
    // A relative link is read from the directory that holds it, so "a.png" here means real/a.png.
    // The chain is link.png, real/b.png, real/a.png, and with exists false its end is missing and
    // must be created.
    std::filesystem::create_symlink("a.png", dir.path() / "real/b.png");  // a link to a link
    std::filesystem::create_symlink("real/b.png", dir.path() / "link.png");
    auto file = open_output(dir / "link.png");
    ASSERT_TRUE(file);
    file->write("new", 3);
    EXPECT_EQ(file->commit(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.png")) << exists;
    EXPECT_EQ(read_text(dir / "real/a.png"), "new") << exists;
    // Lists the outer directory, where a temporary file left beside link.png would show up.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.png", "real"})) << exists;
  }
}

TEST(OutputFile, CommitNewNeverReplacesAFileThatAppearedMeanwhile) {
  TempDir dir;
  auto file = open_output(dir / "picture.png");
  ASSERT_TRUE(file);
  file->write("mine", 4);
  // The name was free at the open and is taken now, so a check made at the open would not be
  // enough: commit_new has to find out at the moment it gives the file its name.
  write_text(dir / "picture.png", "theirs");
  EXPECT_EQ(file->commit_new(), EEXIST);
  EXPECT_EQ(read_text(dir / "picture.png"), "theirs");
  // The file object still exists here, so the refused commit_new has already removed its temporary
  // file.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"picture.png"});
}

TEST(ResolveOutput, SaysWhyANameCannotBeWrittenWithoutCreatingAnything) {
  TempDir dir;
  write_text(dir / "file", "");
  std::filesystem::create_symlink("missing/a.png", dir.path() / "dangling");
  // A link to itself can never be resolved, which the system reports as ELOOP.
  std::filesystem::create_symlink("loop", dir.path() / "loop");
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
      {dir / "dangling", ENOENT},  // a link into a directory that is not there
      {dir / "loop", ELOOP},
  };
  for (const auto& c : cases) {
    OutputTarget target;
    EXPECT_EQ(platform::resolve_output(c.name, target), c.error_number) << c.name;
  }
  // These are the three entries the test made itself; a name resolved above must not have added
  // one.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"dangling", "file", "loop"}));
}

TEST(ResolveOutput, KnowsFilesDevicesPipesAndStandardOutput) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  write_text(dir / "old.png", "");
  // old.png and new.png differ in that one exists, and both must be kFile: being replaced or
  // created does not change the kind.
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
  // A hard link shares no part of the name with a.gif that would tell, so the sameness has to come
  // from the file itself.
  std::filesystem::create_hard_link(dir.path() / "a.gif", dir.path() / "hard.gif");
  std::filesystem::create_symlink("a.gif", dir.path() / "soft.gif");
  // Its target does not exist, so the sameness with x/new.gif must be found from the directory and
  // name the link leads to.
  std::filesystem::create_symlink("x/new.gif", dir.path() / "dangling.gif");
  write_text(dir / "b.gif", "");
  const struct {
    // Names of missing files appear on both sides: new.gif and x/../new.gif are one, while new.gif
    // and x/new.gif share the last part but lie in different directories.
    std::string first, second;
    bool same;
  } cases[] = {
      {dir / "a.gif", dir / "x/../a.gif", true},
      {dir / "a.gif", dir / "./a.gif", true},
      {dir / "new.gif", dir / "x/../new.gif", true},
      {dir / "a.gif", dir / "hard.gif", true},
      {dir / "a.gif", dir / "soft.gif", true},
      {dir / "dangling.gif", dir / "x/new.gif", true},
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

// Points descriptor 1 at `fd` while it lives.
class StandardOutputOn {
 public:
  // The member initialiser runs before the body, so saved_ duplicates the original descriptor
  // before dup2 replaces it. The caller keeps ownership of fd and closes it itself.
  explicit StandardOutputOn(int fd) : saved_(::dup(STDOUT_FILENO)) { ::dup2(fd, STDOUT_FILENO); }
  ~StandardOutputOn() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  // A copy would restore descriptor 1 twice and close saved_ twice.
  StandardOutputOn(const StandardOutputOn&) = delete;
  StandardOutputOn& operator=(const StandardOutputOn&) = delete;

 private:
  int saved_;
};

TEST(OutputTarget, TheStandardOutputIsOneFileWithTheNamesOfWhatItIsOpenOn) {
  TempDir dir;
  write_text(dir / "out.gif", "");
  write_text(dir / "other.gif", "");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const int file = ::open((dir / "out.gif").c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  const struct {
    std::string name;
    // The two expected answers for each name: /dev/stdout and /proc/self/fd/1 follow descriptor 1
    // wherever it points, while out.gif matches just when the file is behind it.
    bool same_on_the_file, same_on_the_pipe;
  } cases[] = {
      {"/dev/stdout", true, true},
      {"/proc/self/fd/1", true, true},
      {dir / "out.gif", true, false},
      {dir / "other.gif", false, false},
  };
  for (const bool on_the_file : {true, false}) {
    // Filled in the order of cases, so the index in the loop below pairs each answer with its
    // expectation.
    std::vector<bool> same;
    {
      // Nothing is written while the standard output is elsewhere, test failures included.
      const StandardOutputOn redirected(on_the_file ? file : ends[1]);
      OutputTarget standard_output;
      platform::resolve_output("-", standard_output);
      for (const auto& c : cases) {
        OutputTarget other;
        // The names are resolved during the redirection, because /dev/stdout means something else
        // after it. Both directions are asked, as same_file has to be symmetric.
        same.push_back(platform::resolve_output(c.name, other) == 0 &&
                       standard_output.same_file(other) && other.same_file(standard_output));
      }
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(same[i], on_the_file ? cases[i].same_on_the_file : cases[i].same_on_the_pipe)
          << "- and " << cases[i].name << (on_the_file ? " on a file" : " on a pipe");
    }
  }
  ::close(file);
  ::close(ends[0]);
  ::close(ends[1]);
}

// The views point into arguments, which is taken by value and so lives until the check is done. A
// command line that does not parse is recorded as a failure here, because the empty result alone
// would read as "no problem".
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

TEST(CheckOutputs, OneFileTwiceOrNoPlaceForPicturesIsAUsageErrorAndAnUnwritableFileIsNot) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  std::filesystem::create_symlink("missing/today.gif", dir.path() / "today.gif");
  // In the arguments below / binds tighter than +, so "end:" + dir / "a.png" puts the prefix
  // before the finished path.
  const struct {
    std::vector<std::string> arguments;
    std::optional<bool> usage_error;  // nothing: no problem
    std::string message_part;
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
      {{"--record", dir / "today.gif"},
       false,
       "today.gif (a link to missing/today.gif): No such file or directory"},
      {{"--capture-dir", dir / "missing"}, true, "--capture-dir " + dir / "missing: No such file"},
      {{"--capture-dir", "/dev/null"}, true, "--capture-dir /dev/null: Not a directory"},
      {{"--headless", "--snapshot", "end:" + dir / "a.png", "--record", dir / "a.gif", "--trace",
        "-", "--capture-dir", dir / "x"},
       std::nullopt,
       ""},
  };
  for (const auto& c : cases) {
    const auto problem = problem_of(c.arguments);
    // Whether there is a problem is compared first, so that the optional values below are read
    // only when both are present.
    ASSERT_EQ(problem.has_value(), c.usage_error.has_value()) << c.arguments.back();
    if (!problem) continue;
    EXPECT_EQ(problem->usage_error, *c.usage_error) << problem->message;
    EXPECT_NE(problem->message.find(c.message_part), std::string::npos) << problem->message;
  }
  // Just what the test set up: neither the outputs named in the accepted command line nor the
  // missing directories may appear.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"today.gif", "x"}))
      << "checking creates nothing";
}

}  // namespace

namespace {

using platform::capture_picture;

TEST(PictureCapture, SavesUnderANewNameAndNeverReplacesAFile) {
  TempDir dir;
  const platform::Framebuffer screen;
  std::ostringstream err;
  // One fixed time for both pictures gives them the same base name, which forces the clash the
  // test is about.
  const std::time_t when = 0;
  const auto first = capture_picture(screen, dir.path().string(), when, err);
  ASSERT_TRUE(first.saved()) << err.str();
  // Cuts the four characters of ".png" from the path, leaving the stem that numbered names are
  // built on.
  const std::string stem = first.path.substr(0, first.path.size() - 4);
  // Takes the next name in the row: the second capture finds the stem used by the first picture
  // and -2 used by this file, so it must end at -3.
  write_text(stem + "-2.png", "someone's");
  const auto second = capture_picture(screen, dir.path().string(), when, err);
  ASSERT_TRUE(second.saved()) << err.str();
  EXPECT_EQ(second.path, stem + "-3.png");
  EXPECT_EQ(read_text(stem + "-2.png"), "someone's");
  // A PNG file starts with one non-text byte followed by the letters PNG, hence position 1.
  EXPECT_EQ(read_text(first.path).substr(1, 3), "PNG");
  EXPECT_EQ(read_text(first.path), read_text(second.path));
  // The three are the first picture, the foreign -2 file and the -3 picture.
  EXPECT_EQ(dir.names().size(), 3u) << "no temporary file left";
}

TEST(PictureCapture, ADirectoryThatCannotTakeThePictureIsReported) {
  TempDir dir;
  std::ostringstream err;
  // The directory is missing, so no name in it can be opened. The result must still carry the path
  // that was tried along with the reason, and the reason must reach the error stream as well.
  const auto picture = capture_picture(platform::Framebuffer(), dir / "missing", 0, err);
  EXPECT_FALSE(picture.saved());
  EXPECT_EQ(picture.error, "No such file or directory");
  EXPECT_EQ(picture.path.rfind(dir / "missing/canal-", 0), 0u) << picture.path;
  EXPECT_NE(err.str().find("No such file or directory"), std::string::npos) << err.str();
  // The missing directory must not be created to make room for the picture.
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
