// Flood fills of the water body and of the whole screen, against the limit of writing the same
// number of bytes with memset. Compare bytes_per_second of a fill with its memset in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/graphics/flood_fill.h"
#include "platform/graphics/graphics.h"
#include "tests/headless_machine.h"

namespace canal_bench {
namespace {

constexpr int kSolid = 1;
constexpr int kBlue = 1;
constexpr int kWaterX = 610;  // a pixel inside the water body of the scheme
constexpr int kWaterY = 339;
constexpr int kWaterBorder = 2;
constexpr int kAbsentBorder = 15;  // a colour a cleared screen does not have
// A low-flow pass stopped in its last second, while the scheme is on the screen.
constexpr std::string_view kLowFlowStart = "\\r20\\r";
constexpr std::uint64_t kSchemeOnScreenMs = 20000;

struct Region {
  std::size_t bytes = 0;
  std::size_t runs = 0;
};

Region region_of(const platform::Framebuffer& screen, int x, int y, int border) {
  Region region;
  for (const platform::Span& span :
       platform::find_fill_region(screen, x, y, static_cast<std::uint8_t>(border))) {
    region.bytes += static_cast<std::size_t>(span.x_last - span.x_first + 1);
    ++region.runs;
  }
  return region;
}

void draw_scheme(canal_test::HeadlessMachine& bench) {
  bench.run_program();
}

// Starts graphics on the current machine, which leaves the screen cleared.
void start_cleared_screen() {
  std::int16_t driver = platform::kDetect;
  std::int16_t mode = 0;
  platform::initgraph(&driver, &mode, "");
}

std::size_t water_body_bytes() {
  static const std::size_t bytes = [] {
    canal_test::HeadlessMachine bench(kLowFlowStart, kSchemeOnScreenMs);
    draw_scheme(bench);
    return region_of(bench.machine.screen, kWaterX, kWaterY, kWaterBorder).bytes;
  }();
  return bytes;
}

std::size_t whole_screen_bytes() {
  return static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight;
}

// Fills the same region again and again: the border alone decides the region, so every
// iteration paints the same bytes.
void run_fill(benchmark::State& state, int x, int y, int border, Region region) {
  if (region.bytes == 0) {
    state.SkipWithError("the seed is not inside a region");
    return;
  }
  platform::setfillstyle(kSolid, kBlue);
  for (auto _ : state) {
    platform::floodfill(x, y, border);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * region.bytes));
  state.counters["bytes"] = static_cast<double>(region.bytes);
  state.counters["runs"] = static_cast<double>(region.runs);
}

void run_memset(benchmark::State& state, std::size_t bytes) {
  std::vector<std::uint8_t> buffer(bytes);
  for (auto _ : state) {
    std::memset(buffer.data(), kBlue, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FloodFillWaterBody(benchmark::State& state) {
  canal_test::HeadlessMachine bench(kLowFlowStart, kSchemeOnScreenMs);
  draw_scheme(bench);
  const Region region = region_of(bench.machine.screen, kWaterX, kWaterY, kWaterBorder);
  if (region.bytes == whole_screen_bytes()) {
    state.SkipWithError("the scheme is not on the screen");
    return;
  }
  run_fill(state, kWaterX, kWaterY, kWaterBorder, region);
}
BENCHMARK(BM_FloodFillWaterBody);

void BM_MemsetWaterBodyBytes(benchmark::State& state) {
  run_memset(state, water_body_bytes());
}
BENCHMARK(BM_MemsetWaterBodyBytes);

void BM_FloodFillWholeScreen(benchmark::State& state) {
  canal_test::HeadlessMachine bench("");
  start_cleared_screen();
  run_fill(state, 0, 0, kAbsentBorder, region_of(bench.machine.screen, 0, 0, kAbsentBorder));
}
BENCHMARK(BM_FloodFillWholeScreen);

void BM_MemsetWholeScreenBytes(benchmark::State& state) {
  run_memset(state, whole_screen_bytes());
}
BENCHMARK(BM_MemsetWholeScreenBytes);

}  // namespace
}  // namespace canal_bench
