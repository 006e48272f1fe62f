// One low-flow pass of the demonstration on the headless host: drawing only, virtual clock.
#include <benchmark/benchmark.h>

#include "tests/headless_machine.h"

namespace canal_bench {
namespace {

constexpr int kStopped = 3;  // the headless run stopped: no key left in the script

void BM_LowFlowPass(benchmark::State& state) {
  std::uint64_t program_ms = 0;
  for (auto _ : state) {
    canal_test::HeadlessMachine bench(canal_test::kLowFlowPass);
    if (bench.run_program() != kStopped) {
      state.SkipWithError("the pass did not run to the end of its key script");
      return;
    }
    program_ms = bench.session.timeline().now_ms();
  }
  state.counters["program_ms"] = static_cast<double>(program_ms);
  state.counters["passes_per_s"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LowFlowPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace canal_bench
