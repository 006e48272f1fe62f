// Going back on a live timeline: a seek to a moment of the first ten minutes of program time
// replays the run from its start on a virtual clock. Measured in-process on a live host whose
// clock moves only when the timeline sleeps, so that only the replay's work is timed.
#include <benchmark/benchmark.h>

#include <map>
#include <sstream>

#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "src/driver/driver.h"
#include "tests/headless_machine.h"

namespace canal_bench {
namespace {

using platform::HostControl;

// A live host that makes its requests at chosen clock times and shows nothing.
class RequestingHost : public platform::Host {
 public:
  bool open_display() override { return true; }
  std::uint64_t clock_ms() override { return clock_; }
  bool is_live() const override { return true; }
  void present(const platform::Framebuffer&, const platform::Region&) override {}
  void collect(platform::HostInput& input) override {
    for (auto it = requests_.begin(); it != requests_.end() && it->first <= clock_;) {
      input.control(it->second);
      it = requests_.erase(it);
    }
  }
  // The last request ends the run, so a sleep always has a time to wake at.
  void sleep_until(std::optional<std::uint64_t> clock) override {
    const std::uint64_t next = requests_.empty() ? clock_ + 1 : requests_.begin()->first;
    clock_ = std::max(clock_, std::min(clock.value_or(next), next));
  }
  void request_at(std::uint64_t clock, HostControl control) { requests_.emplace(clock, control); }

 private:
  std::uint64_t clock_ = 0;
  std::multimap<std::uint64_t, HostControl> requests_;
};

// A high-flow demonstration (passes repeat without end), paused at once; then `requests`, one
// a millisecond of the host's clock; then the end.
void run_paused_with(std::initializer_list<HostControl> requests) {
  RequestingHost host;
  std::uint64_t clock = 1;
  host.request_at(clock, {HostControl::Kind::kPause});
  for (const HostControl& request : requests)
    host.request_at(++clock, request);
  host.request_at(++clock, {HostControl::Kind::kEnd});
  platform::NoTerminal terminal;
  platform::Session session(host, {.script = canal_test::keys_from("\\r28\\r")}, terminal);
  session.run(canal::main);
}

HostControl seek(std::int64_t ms) {
  return {.kind = HostControl::Kind::kSeek, .ms = static_cast<std::uint64_t>(ms)};
}

void BM_SeekTo(benchmark::State& state) {
  for (auto _ : state)
    run_paused_with({seek(state.range(0))});
  state.counters["program_s"] = static_cast<double>(state.range(0)) / 1000.0;
}
BENCHMARK(BM_SeekTo)->Arg(60000)->Arg(300000)->Arg(600000)->Unit(benchmark::kMillisecond);

// A seek to ten minutes and a step back from there: the step back replays twice, once to find
// where the frame before begins and once to go there.
void BM_SeekThenStepBack(benchmark::State& state) {
  for (auto _ : state)
    run_paused_with({seek(600000), {HostControl::Kind::kStepBack}});
}
BENCHMARK(BM_SeekThenStepBack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace canal_bench
