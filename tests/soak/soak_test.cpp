// Thousands of passes in one process: memory must not grow, and once the picture has settled
// every pass must leave the screen exactly as the pass before it did.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "src/driver/driver.h"
#include "tests/harness.h"

namespace {

constexpr int kPasses = 10000;
constexpr int kSettledAfterPasses = 3;

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

std::uint64_t picture_hash(const platform::Framebuffer& screen) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i) {
    hash = (hash ^ screen.data()[i]) * 1099511628211ull;
  }
  return hash;
}

// Looks at the screen once a pass, at the first move of time after the pass began, and at the
// resident memory after the first hundred passes and at the end.
class PassWatcher : public platform::ScreenObserver {
 public:
  PassWatcher(std::uint64_t first_pass_ms, std::uint64_t later_pass_ms)
      : first_pass_ms_(first_pass_ms), later_pass_ms_(later_pass_ms) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t,
                  const platform::Framebuffer& screen) override {
    if (from_ms < next_boundary()) return;
    ++passes_seen;
    const std::uint64_t hash = picture_hash(screen);
    if (passes_seen > kSettledAfterPasses && hash != last_hash) ++changed_after_settling;
    last_hash = hash;
    if (passes_seen == 100) memory_after_100 = resident_kib();
  }
  void on_end(std::uint64_t, const platform::Framebuffer&) override {
    memory_at_end = resident_kib();
  }

  int passes_seen = 0;
  int changed_after_settling = 0;
  std::uint64_t last_hash = 0;
  long memory_after_100 = 0;
  long memory_at_end = 0;

 private:
  std::uint64_t next_boundary() const {
    return passes_seen == 0 ? 0 : first_pass_ms_ + (passes_seen - 1) * later_pass_ms_;
  }
  std::uint64_t first_pass_ms_;
  std::uint64_t later_pass_ms_;
};

struct SoakCase {
  const char* q;
  std::uint64_t first_pass_ms;
  std::uint64_t later_pass_ms;
};

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, ManyPassesKeepMemoryAndPictureSteady) {
  const SoakCase& c = GetParam();
  const std::uint64_t until = c.first_pass_ms + (kPasses - 1) * c.later_pass_ms;
  canal_test::TestMachine m(std::string("\\r") + c.q + "\\r", until);
  PassWatcher watcher(c.first_pass_ms, c.later_pass_ms);
  m.timeline().add_observer(watcher);
  EXPECT_EQ(m.run([] { canal::main(); }), 0);
  m.finish();
  EXPECT_EQ(m.stop_reason(), "reached the time asked for");
  EXPECT_EQ(watcher.passes_seen, kPasses);
  EXPECT_EQ(watcher.changed_after_settling, 0);
  EXPECT_LT(watcher.memory_at_end - watcher.memory_after_100, 512) << "KiB grown";
}

INSTANTIATE_TEST_SUITE_P(FlowClasses, Soak,
                         ::testing::Values(SoakCase{"20", 20800, 20400}, SoakCase{"26", 600, 600},
                                           SoakCase{"28", 10500, 10500}));

}  // namespace
