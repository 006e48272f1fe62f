// What going back and playing cost after a long run: opening at a moment (on a host that lists
// chapters, as the page does, and on one that does not, as the window), then a step back,
// Page Up and Home from there, at 1 min, 1 h, 8 h and 24 h of program time, for each flow class,
// and the real time that playing on takes after that long. Measured in-process on a live host
// whose clock moves only when the timeline sleeps; each figure is the real time from the host's
// request to the run standing paused again (or, for playing, a second of program time), timed
// by the host.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "src/driver/driver.h"
#include "tests/headless_machine.h"

namespace canal_bench {
namespace {

using platform::HostControl;
using Clock = std::chrono::steady_clock;

// A live host that makes its requests at chosen clock times, shows nothing, and times the real
// time from the request it is told to time to the next sleep (the run stands waiting again).
class TimingHost : public platform::Host {
 public:
  explicit TimingHost(bool lists_chapters) : lists_chapters_(lists_chapters) {}
  bool open_display() override { return true; }
  std::uint64_t clock_ms() override { return clock_; }
  bool is_live() const override { return true; }
  void present(const platform::Framebuffer&, const platform::Region&) override {}
  void collect(platform::HostInput& input) override {
    if (began_ && played_to_ > 0 && clock_ >= played_to_) stop_timing();
    for (auto it = requests_.begin(); it != requests_.end() && it->first <= clock_;) {
      if (it->first == timed_clock_) began_ = Clock::now();
      input.control(it->second);
      it = requests_.erase(it);
    }
  }
  // Playing, the clock jumps to what the timeline waits for; the last request ends the run.
  void sleep_until(std::optional<std::uint64_t> clock) override {
    if (began_ && played_to_ == 0) stop_timing();
    const std::uint64_t next = requests_.empty() ? clock_ + 1 : requests_.begin()->first;
    clock_ = std::max(clock_, std::min(clock.value_or(next), next));
  }
  void list_chapters(const std::vector<platform::Chapter>& chapters) override {
    chapters_told_ += chapters.size();
  }
  bool lists_chapters() const override { return lists_chapters_; }

  void request_at(std::uint64_t clock, HostControl control) { requests_.emplace(clock, control); }
  // Times from the request at `clock` to the next sleep, or, with `played_to`, until the clock
  // reaches it.
  void time_from(std::uint64_t clock, std::uint64_t played_to = 0) {
    timed_clock_ = clock;
    played_to_ = played_to;
  }
  // Times from now to the first sleep: opening at a moment.
  void time_opening() { began_ = Clock::now(); }
  double seconds() const { return seconds_; }

 private:
  void stop_timing() {
    seconds_ = std::chrono::duration<double>(Clock::now() - *began_).count();
    began_.reset();
  }

  const bool lists_chapters_;
  std::uint64_t clock_ = 0;
  std::multimap<std::uint64_t, HostControl> requests_;
  std::uint64_t timed_clock_ = UINT64_MAX;
  std::uint64_t played_to_ = 0;
  std::optional<Clock::time_point> began_;
  double seconds_ = 0;
  std::size_t chapters_told_ = 0;
};

constexpr const char* kScripts[] = {"\\r20\\r", "\\r26\\r", "\\r28\\r"};
constexpr int kQ[] = {20, 26, 28};

// Opens the run paused at `at_ms` (as --start-at and a page's link do) on `host`.
double run(TimingHost& host, int flow, std::uint64_t at_ms) {
  platform::NoTerminal terminal;
  platform::Session session(
      host, {.script = canal_test::keys_from(kScripts[flow]), .start_at_ms = at_ms}, terminal);
  session.run(canal::main);
  return host.seconds();
}

// Opens paused at `at_ms`, then makes `request`; times the opening without a request. On a host
// that lists chapters (the page) unless `window`.
double time_request_at(int flow, std::uint64_t at_ms, std::optional<HostControl> request,
                       bool window = false) {
  TimingHost host(!window);
  if (request) {
    host.request_at(1, *request);
    host.time_from(1);
  } else {
    host.time_opening();
  }
  host.request_at(2, {HostControl::Kind::kEnd});
  return run(host, flow, at_ms);
}

// range(0): flow class 0..2 (Q = 20, 26, 28); range(1): minutes of program time.
void set_labels(benchmark::State& state) {
  state.SetLabel("Q=" + std::to_string(kQ[state.range(0)]) + " at " +
                 std::to_string(state.range(1)) + " min");
}

std::uint64_t moment_of(const benchmark::State& state) {
  return static_cast<std::uint64_t>(state.range(1)) * 60 * 1000 + 250;
}

void BM_OpeningAt(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(
        time_request_at(static_cast<int>(state.range(0)), moment_of(state), std::nullopt));
  set_labels(state);
}

// The window lists no chapters: opening there builds none.
void BM_OpeningInTheWindowAt(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(
        time_request_at(static_cast<int>(state.range(0)), moment_of(state), std::nullopt, true));
  set_labels(state);
}

template <HostControl::Kind kind>
void BM_GoingBackAfter(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(
        time_request_at(static_cast<int>(state.range(0)), moment_of(state), HostControl{kind}));
  set_labels(state);
}

void lengths(benchmark::internal::Benchmark* benchmark) {
  for (int flow = 0; flow < 3; ++flow) {
    for (const int minutes : {1, 60, 480, 1440})
      benchmark->Args({flow, minutes});
  }
  benchmark->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OpeningAt)->Apply(lengths);
BENCHMARK(BM_OpeningInTheWindowAt)->Apply(lengths);
BENCHMARK(BM_GoingBackAfter<HostControl::Kind::kStepBack>)->Apply(lengths);
BENCHMARK(BM_GoingBackAfter<HostControl::Kind::kChapterBack>)->Apply(lengths);
BENCHMARK(BM_GoingBackAfter<HostControl::Kind::kPassStart>)->Apply(lengths);

// The real time a second of program time takes to play after `range(1)` minutes, on a host
// that lists chapters (range(2) = 1, as the page) or not (the window).
void BM_PlayingAfter(benchmark::State& state) {
  constexpr std::uint64_t kPlayedMs = 60 * 1000;
  const std::uint64_t at_ms = moment_of(state);
  for (auto _ : state) {
    TimingHost host(state.range(2) == 1);
    host.request_at(1, {HostControl::Kind::kPause});  // plays on from where it opened
    host.request_at(1 + kPlayedMs + 1, {HostControl::Kind::kEnd});
    host.time_from(1, 1 + kPlayedMs);
    const double seconds = run(host, static_cast<int>(state.range(0)), at_ms);
    state.SetIterationTime(seconds / (kPlayedMs / 1000.0));
  }
  set_labels(state);
  state.counters["chapters_listed"] = static_cast<double>(state.range(2));
}
BENCHMARK(BM_PlayingAfter)
    ->ArgsProduct({{0, 1, 2}, {0, 480}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace canal_bench
