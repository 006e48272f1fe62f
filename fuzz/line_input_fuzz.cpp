// Line input on arbitrary typed keys: the first byte chooses, bit by bit, whether the program
// reads with scanf("%f") or getchar(); the other bytes are the keys, typed at once. Reading
// goes on until the keys run out, which ends the headless run with status 3.
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/host/headless_host.h"
#include "platform/run/session.h"

namespace {

constexpr int kStopped = 3;
constexpr std::size_t kLineCapacity = 512;  // bytes of one input line, its line end included

std::vector<platform::ScriptedKeys> typed_keys(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return {{0, std::vector<std::uint8_t>(data, data + size)}};
}

// Tracks what getchar() hands out: line ends and printable codes only, and no more bytes of one
// line than it holds. scanf may skip line ends, so a count only runs from one scanf to the next.
class LineChecker {
 public:
  void restart() { line_length_ = 0; }
  void take(int c) {
    FUZZ_CHECK(c == '\n' || (c >= 0x20 && c <= 0xFF));
    line_length_ = c == '\n' ? 0 : line_length_ + 1;
    FUZZ_CHECK(line_length_ < kLineCapacity);
  }

 private:
  std::size_t line_length_ = 0;
};

// One read as a program does it: a number, or on a failed one the byte in its way.
void read_once(bool as_number, LineChecker& checker) {
  if (as_number) {
    checker.restart();
    float value = 0;
    const int stored = platform::scanf("%f", &value);
    FUZZ_CHECK(stored == 0 || stored == 1);
    if (stored == 1) {
      FUZZ_CHECK(!std::isnan(value));
      return;
    }
  }
  checker.take(platform::getchar());
}

[[noreturn]] void read_forever(std::uint8_t choices) {
  LineChecker checker;
  for (unsigned step = 0;; ++step) {
    read_once(((choices >> (step % 8)) & 1) != 0, checker);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  platform::HeadlessHost host;
  platform::NoTerminal terminal;
  platform::Session session(host, {typed_keys(data + 1, size - 1)}, terminal);
  const int status = session.run([&] {
    std::int16_t driver = platform::kDetect;
    std::int16_t mode = 0;
    platform::initgraph(&driver, &mode, "");
    FUZZ_CHECK(platform::graphresult() == platform::grOk);
    read_forever(data[0]);
  });
  FUZZ_CHECK(status == kStopped);
  return 0;
}
