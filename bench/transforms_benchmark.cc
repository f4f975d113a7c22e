// Throughput of both transforms, with every walk this processor runs, over
// the largest grid (256 patterns of 32 channels, 2 MiB) and a typical one
// (64 patterns of 4 channels, 64 KiB). Every iteration also copies the same
// grid with memcpy, timed apart, so the counter x_memcpy (walk time over
// copy time) compares the two under the same load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_cells.h"
#include "module/module_layout.h"
#include "module/pattern_grid.h"
#include "transforms/transform_kernels.h"

namespace {

using vandrel::bench::Cells;
using Clock = std::chrono::steady_clock;
constexpr std::uintptr_t kPage = 4096;

struct Grid {
  vandrel::ModuleImage image;
  vandrel::ModuleLayout layout;
};

// A grid of `patterns` x 64 rows x `channels` cells of the given kind.
Grid make_grid(int patterns, int channels, Cells cells) {
  Grid grid;
  grid.layout.channels = channels;
  grid.layout.patterns = patterns;
  grid.layout.pattern_data_offset = 1084;
  std::vector<std::uint8_t> bytes(vandrel::grid_end(grid.layout), 0);
  vandrel::bench::fill_cells(std::span(bytes).subspan(1084), cells);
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

// A rotation: every output slot of a vector walk takes from two source slots.
vandrel::ChannelConversion rotation(int channels) {
  vandrel::ChannelConversion channel;
  channel.active = true;
  for (int c = 0; c < channels; ++c) channel.channel_map[static_cast<std::size_t>(c)] = (c + 1) % channels;
  return channel;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times `walk` on the grid, restored to its first cells before each pass
// (untimed), beside a timed memcpy of the grid in the same iteration.
template <typename Walk>
void against_memcpy(benchmark::State& state, Grid& grid, Walk walk) {
  const std::span<std::uint8_t> cells = grid.image.range(
      grid.layout.pattern_data_offset, vandrel::grid_end(grid.layout) - grid.layout.pattern_data_offset);
  const std::vector<std::uint8_t> original(cells.begin(), cells.end());
  // glibc's memcpy on AMD processors runs at a twentieth of its speed when
  // the target lies a few bytes above the source within a page; the copy
  // goes half a page away from the grid, memcpy's fast case.
  std::vector<std::uint8_t> copy_room(cells.size() + 2 * kPage);
  const auto grid_at = reinterpret_cast<std::uintptr_t>(cells.data());
  const auto room_at = reinterpret_cast<std::uintptr_t>(copy_room.data());
  std::uint8_t* copy = copy_room.data() + (grid_at + kPage / 2 - room_at) % kPage;
  double walking = 0, copying = 0;
  for (auto _ : state) {
    std::memcpy(cells.data(), original.data(), original.size());
    const Clock::time_point copy_start = Clock::now();
    std::memcpy(copy, cells.data(), cells.size());
    benchmark::ClobberMemory();
    const double copied = seconds_since(copy_start);
    const Clock::time_point walk_start = Clock::now();
    walk();
    benchmark::ClobberMemory();
    const double walked = seconds_since(walk_start);
    state.SetIterationTime(walked);
    walking += walked;
    copying += copied;
  }
  state.counters["x_memcpy"] = walking / copying;
  state.counters["memcpy_us"] = copying / static_cast<double>(state.iterations()) * 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cells.size()));
}

void register_walks(const vandrel::TransformKernels& kernels, int patterns, int channels) {
  const std::string grid_name = std::to_string(channels) + "ch_" + std::to_string(patterns) + "pat";
  benchmark::RegisterBenchmark(
      ("remap/" + grid_name + "/" + kernels.name).c_str(),
      [=](benchmark::State& state) {
        Grid grid = make_grid(patterns, channels, Cells::Realistic);
        const vandrel::ChannelConversion channel = rotation(channels);
        against_memcpy(state, grid, [&] { kernels.remap(grid.image, grid.layout, channel); });
      })
      ->UseManualTime();
  for (const Cells cells : {Cells::Realistic, Cells::EveryNoteRetuned}) {
    const char* kind = cells == Cells::Realistic ? "realistic" : "every_note";
    benchmark::RegisterBenchmark(
        ("retune_" + std::string(kind) + "/" + grid_name + "/" + kernels.name).c_str(),
        [=](benchmark::State& state) {
          Grid grid = make_grid(patterns, channels, cells);
          const vandrel::RateConversion rate = four_retuned_samples();
          vandrel::RetuneReport report;
          against_memcpy(state, grid,
                         [&] { kernels.retune(grid.image, grid.layout, rate, &report); });
        })
        ->UseManualTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const vandrel::TransformKernels& kernels : vandrel::runnable_kernels()) {
    register_walks(kernels, 256, 32);  // the largest grid, 2 MiB
    register_walks(kernels, 64, 4);    // a typical one, 64 KiB
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
