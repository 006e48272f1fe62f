// Memory that cannot be had ends an output as a failed write does, and a picture the person asks
// for that cannot be saved fails alone: the title says so and the lecture goes on. This file
// replaces the global operator new of the test program, so that a test can refuse large blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>

#include "platform/app/program_runner.h"
#include "src/driver/driver.h"
#include "tests/fake_live_host.h"
#include "tests/gif_reader.h"
#include "tests/output_test_support.h"

namespace {

// Blocks of this many bytes or more cannot be had while a RefuseLargeBlocks lives.
std::atomic<std::size_t> g_refused_from{SIZE_MAX};

void* allocate(std::size_t size) {
  if (size >= g_refused_from.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
// The nothrow forms too: the library's (the sanitizers' in their builds) would pair their own
// allocation with this file's free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

namespace {

using canal_test::read_text;
using canal_test::TempDir;
using namespace platform;

// A picture enlarged 8 times needs blocks of some 20 MB; nothing else of a run needs 4 MB.
class RefuseLargeBlocks {
 public:
  RefuseLargeBlocks() { g_refused_from = 4 << 20; }
  ~RefuseLargeBlocks() { g_refused_from = SIZE_MAX; }
  RefuseLargeBlocks(const RefuseLargeBlocks&) = delete;
  RefuseLargeBlocks& operator=(const RefuseLargeBlocks&) = delete;
};

void run_canal() {
  canal::main();
}

CommandLine command_of(std::vector<std::string> arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  auto parsed = parse_command_line(views);
  EXPECT_TRUE(std::holds_alternative<CommandLine>(parsed));
  return std::get<CommandLine>(parsed);
}

TEST(OutOfMemory, APictureWithoutMemoryFailsAloneAndTheRunEndsWithOne) {
  TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  const std::string png = dir / "end.png";
  int status = 0;
  {
    const RefuseLargeBlocks refused;
    status = run_program({"--headless", "--keys", "x", "--image-scale", "8", "--record",
                          dir / "run.gif", "--trace", dir / "run.json", "--snapshot", "end:" + png},
                         run_canal, out, err, in);
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.str().find("canal: cannot write " + png + ": Cannot allocate memory\n"),
            std::string::npos)
      << err.str();
  EXPECT_GE(canal_test::read_gif(dir / "run.gif").frames.size(), 1u);
  EXPECT_TRUE(read_text(dir / "run.json")
                  .ends_with(R"("event":"end","status":3})"
                             "\n"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"run.gif", "run.json"}))
      << "the other outputs whole, no temporary file";
}

struct FailedPicture {
  const char* name;
  bool directory_gone;  // else memory cannot be had
  const char* reason;
};

class PrintScreen : public ::testing::TestWithParam<FailedPicture> {};

TEST_P(PrintScreen, APictureThatCannotBeSavedIsShownAndTheLectureGoesOn) {
  const FailedPicture& c = GetParam();
  TempDir dir;
  const std::string pictures = dir / "pictures";
  std::filesystem::create_directory(pictures);
  const CommandLine command =
      command_of({"--capture-dir", pictures, "--image-scale", "8", "--trace", dir / "run.json"});
  if (c.directory_gone) std::filesystem::remove(pictures);
  canal_test::FakeLiveHost host;
  host.control_at(500, {HostControl::Kind::kScreenshot});
  host.control_at(1200, {HostControl::Kind::kEnd});
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  int status = 0;
  {
    std::optional<RefuseLargeBlocks> refused;
    if (!c.directory_gone) refused.emplace();
    status = run_command_on(host, command, run_canal, out, err, in);
  }
  EXPECT_EQ(status, 1) << "a picture that could not be saved is a failed output";
  const auto failed = std::find_if(host.indications.begin(), host.indications.end(),
                                   [](const Indication& i) { return i.notice_failed; });
  ASSERT_NE(failed, host.indications.end()) << err.str();
  EXPECT_EQ(failed->notice.rfind(pictures + "/canal-", 0), 0u) << failed->notice;
  EXPECT_TRUE(failed->notice.ends_with(std::string(".png: ") + c.reason)) << failed->notice;
  EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
  EXPECT_TRUE(read_text(dir / "run.json")
                  .ends_with(R"({"ms":1200,"event":"end","status":0})"
                             "\n"))
      << "the run went on to the closed window: " << read_text(dir / "run.json");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PrintScreen,
    ::testing::Values(FailedPicture{"DirectoryGone", true, "No such file or directory"},
                      FailedPicture{"NoMemory", false, "Cannot allocate memory"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
