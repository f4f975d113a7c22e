// Throughput of both transforms over the largest grid (256 patterns of 32
// channels, 2 MiB) and a typical one (64 patterns of 4 channels), each beside
// a memcpy of the same grid in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "bench_cells.h"
#include "module/module_layout.h"
#include "module/pattern_grid.h"
#include "transforms/remap_channels.h"
#include "transforms/retune_periods.h"

namespace {

using vandrel::ModuleImage;
using vandrel::ModuleLayout;


using vandrel::bench::Cells;

struct Grid {
  ModuleImage image;
  ModuleLayout layout;
};

// A grid of `patterns` x 64 rows x `channels` cells of the given kind.
Grid make_grid(int patterns, int channels, Cells cells) {
  Grid grid;
  grid.layout.channels = channels;
  grid.layout.patterns = patterns;
  grid.layout.instruments = vandrel::kTaggedInstruments;
  grid.layout.order_table_offset = vandrel::order_table_at(vandrel::kTaggedInstruments);
  grid.layout.pattern_data_offset = vandrel::pattern_data_at(vandrel::kTaggedInstruments);
  std::vector<std::uint8_t> bytes(vandrel::grid_end(grid.layout), 0);
  vandrel::bench::fill_cells(std::span(bytes).subspan(grid.layout.pattern_data_offset), cells);
  vandrel::ModuleImage::copy_of(bytes, &grid.image);
  return grid;
}

// Samples 1..4 at other rates than base_freq, as a module with a few
// resampled instruments would have.
vandrel::RateConversion four_retuned_samples() {
  vandrel::RateConversion rate;
  rate.active = true;
  rate.min_per = 54;
  rate.max_per = 1814;
  rate.base_freq = 8363;
  rate.sample_rate.fill(8363);
  rate.sample_rate[0] = 16726;
  rate.sample_rate[1] = 22050;
  rate.sample_rate[2] = 4181;
  rate.sample_rate[3] = 44100;
  return rate;
}

std::size_t grid_bytes(const Grid& grid) {
  return vandrel::grid_end(grid.layout) - grid.layout.pattern_data_offset;
}

void BM_MemcpyGrid(benchmark::State& state) {
  const Grid grid = make_grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), Cells::Realistic);
  std::vector<std::uint8_t> target(grid_bytes(grid));
  const auto source = grid.image.range(grid.layout.pattern_data_offset, grid_bytes(grid));
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_bytes(grid)));
}

void BM_RemapChannels(benchmark::State& state) {
  Grid grid = make_grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), Cells::Realistic);
  vandrel::ChannelConversion channel;
  channel.active = true;
  for (int c = 0; c < grid.layout.channels; ++c) {
    channel.channel_map[static_cast<std::size_t>(c)] = (c + 1) % grid.layout.channels;  // a rotation
  }
  for (auto _ : state) {
    vandrel::remap_channels(grid.image, grid.layout, channel);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_bytes(grid)));
}

// Retuning changes the grid it walks; every pass starts from the same cells
// (restored outside the timing), so each measures the same work.
void retune_benchmark(benchmark::State& state, Cells cells) {
  Grid grid = make_grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), cells);
  const std::vector<std::uint8_t> original(grid.image.all().begin(), grid.image.all().end());
  const vandrel::RateConversion rate = four_retuned_samples();
  vandrel::RetuneReport report;
  for (auto _ : state) {
    vandrel::retune_periods(grid.image, grid.layout, rate, &report);
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::memcpy(grid.image.all().data(), original.data(), original.size());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_bytes(grid)));
}

void BM_RetuneRealistic(benchmark::State& state) { retune_benchmark(state, Cells::Realistic); }
void BM_RetuneEveryNote(benchmark::State& state) { retune_benchmark(state, Cells::EveryNoteRetuned); }

// {patterns, channels}: the largest grid and a typical one.
#define GRIDS ->Args({256, 32})->Args({64, 4})
BENCHMARK(BM_MemcpyGrid) GRIDS;
BENCHMARK(BM_RemapChannels) GRIDS;
BENCHMARK(BM_RetuneRealistic) GRIDS;
BENCHMARK(BM_RetuneEveryNote) GRIDS;

}  // namespace

BENCHMARK_MAIN();
