// One low-flow pass recorded as a GIF, against the same pass drawn only (pass_bench.cpp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/headless_machine.h"
#include "tests/recording.h"

namespace canal_bench {
namespace {

// The process id in the name keeps benchmark processes that run at the same time from writing to
// one file.
std::filesystem::path temp_gif_path() {
  return std::filesystem::temp_directory_path() /
         ("canal_bench_" + std::to_string(getpid()) + ".gif");
}

void BM_LowFlowPassGif(benchmark::State& state) {
  const std::filesystem::path path = temp_gif_path();
  std::uintmax_t gif_bytes = 0;
  for (auto _ : state) {
    std::string error;
    // Recorder and machine are made anew in each iteration, so the time measured includes setting
    // them up and closing the GIF.
    const auto recorder = canal_test::gif_recording(path.string(), {}, error);
    if (!recorder) {
      state.SkipWithError(("cannot write the GIF: " + error).c_str());
      return;
    }
    canal_test::HeadlessMachine bench(canal_test::kLowFlowPass);
    bench.session.add_observer(*recorder);
    bench.run_program();
    if (!recorder->close(0, error)) {
      state.SkipWithError(("writing the GIF failed: " + error).c_str());
      return;
    }
    // The iterations all write to the same path, so this ends as the size of the last GIF.
    gif_bytes = std::filesystem::file_size(path);
  }
  std::filesystem::remove(path);
  state.counters["gif_bytes"] = static_cast<double>(gif_bytes);
  // Counts one pass per iteration: 50 iterations in 2 s show as 25.
  state.counters["passes_per_s"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LowFlowPassGif)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace canal_bench
