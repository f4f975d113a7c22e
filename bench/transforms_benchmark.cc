// Throughput of both transforms, with every walk this processor runs, the
// retuning walk alone and with the periods method's table fit, over the
// largest grid (256 patterns of 32 channels, 2 MiB) and a typical one
// (64 patterns of 4 channels, 64 KiB). Every iteration also copies the same
// grid with memcpy, timed apart, so the counter x_memcpy (the median over
// iterations of walk time over copy time) compares the two under the same
// load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench_cells.h"
#include "module/module_layout.h"
#include "module/pattern_grid.h"
#include "transforms/periods_table_fit.h"
#include "transforms/kernels/transform_kernels.h"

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

// The maps: a rotation, where every output slot of a vector walk takes from
// two source slots, and an exchange of the first two and the last two
// channels (the end-to-end benchmark's map), where each takes from one.
enum class Map { Rotation, TwoSwaps };

vandrel::ChannelConversion channel_map(Map map, int channels) {
  vandrel::ChannelConversion channel;
  channel.active = true;
  for (int c = 0; c < channels; ++c) {
    channel.channel_map[static_cast<std::size_t>(c)] =
        map == Map::Rotation ? (c + 1) % channels : c;
  }
  if (map == Map::TwoSwaps) {
    std::swap(channel.channel_map[0], channel.channel_map[1]);
    std::swap(channel.channel_map[static_cast<std::size_t>(channels - 2)],
              channel.channel_map[static_cast<std::size_t>(channels - 1)]);
  }
  return channel;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

// Times `walk` on the grid, restored to its first cells before each pass
// (untimed), beside a timed memcpy of the grid in the same iteration. The
// iteration's time is the walk's, or with no walk the copy's.
template <typename Walk>
void against_memcpy(benchmark::State& state, Grid& grid, Walk walk, bool copy_only = false) {
  const std::span<std::uint8_t> cells =
      grid.image.range(grid.layout.pattern_data_offset,
                       vandrel::grid_end(grid.layout) - grid.layout.pattern_data_offset);
  const std::vector<std::uint8_t> original(cells.begin(), cells.end());
  // glibc's memcpy on AMD processors runs at a twentieth of its speed when
  // the target lies a few bytes above the source within a page; the copy
  // goes half a page away from the grid, memcpy's fast case.
  std::vector<std::uint8_t> copy_room(cells.size() + 2 * kPage);
  const auto grid_at = reinterpret_cast<std::uintptr_t>(cells.data());
  const auto room_at = reinterpret_cast<std::uintptr_t>(copy_room.data());
  std::uint8_t* copy = copy_room.data() + (grid_at + kPage / 2 - room_at) % kPage;
  std::vector<double> ratios, copy_times;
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
    state.SetIterationTime(copy_only ? copied : walked);
    ratios.push_back(walked / copied);
    copy_times.push_back(copied);
  }
  state.counters["x_memcpy"] = median(ratios);
  state.counters["memcpy_us"] = median(copy_times) * 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cells.size()));
}

std::string grid_name(int patterns, int channels) {
  return std::to_string(channels) + "ch_" + std::to_string(patterns) + "pat";
}

// memcpy of the grid alone, to the same place as beside the walks.
void register_memcpy(int patterns, int channels) {
  benchmark::RegisterBenchmark(("memcpy/" + grid_name(patterns, channels)).c_str(),
                               [=](benchmark::State& state) {
                                 Grid grid = make_grid(patterns, channels, Cells::Realistic);
                                 against_memcpy(
                                     state, grid, [] {}, true);
                                 state.counters.erase("x_memcpy");
                               })
      ->UseManualTime();
}

// The console's table, then each walk's median time over the median time of
// its grid's memcpy alone, and the median ratio within each iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const auto ratio = run.counters.find("x_memcpy");
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/manual_time"));
      results_.push_back({name, run.GetAdjustedRealTime(),
                          ratio == run.counters.end() ? 0.0 : ratio->second.value});
    }
  }

  void print_ratios() const {
    std::printf("\n%-44s %12s %16s %18s\n", "walk", "time (us)", "x memcpy alone",
                "x memcpy beside");
    for (const Result& result : results_) {
      if (result.name.rfind("memcpy/", 0) == 0) continue;
      const std::string grid = result.name.substr(result.name.find('/') + 1);
      const std::string copy = "memcpy/" + grid.substr(0, grid.find('/'));
      for (const Result& base : results_) {
        if (base.name.rfind(copy, 0) != 0) continue;
        std::printf("%-44s %12.1f %16.2f %18.2f\n", result.name.c_str(), result.ns / 1000,
                    result.ns / base.ns, result.beside);
      }
    }
  }

 private:
  struct Result {
    std::string name;
    double ns;      // median time per iteration (manual time, in ns)
    double beside;  // median ratio to the memcpy in the same iteration
  };
  std::vector<Result> results_;
};

void register_walks(const vandrel::TransformKernels& kernels, int patterns, int channels) {
  const std::string grid_name = ::grid_name(patterns, channels);
  for (const Map map : {Map::Rotation, Map::TwoSwaps}) {
    const char* kind = map == Map::Rotation ? "rotation" : "two_swaps";
    benchmark::RegisterBenchmark(
        ("remap_" + std::string(kind) + "/" + grid_name + "/" + kernels.name).c_str(),
        [=](benchmark::State& state) {
          Grid grid = make_grid(patterns, channels, Cells::Realistic);
          const vandrel::ChannelConversion channel = channel_map(map, channels);
          against_memcpy(state, grid, [&] { kernels.remap(grid.image, grid.layout, channel); });
        })
        ->UseManualTime();
  }
  for (const Cells cells : {Cells::Realistic, Cells::EveryNoteRetuned}) {
    const std::string kind = cells == Cells::Realistic ? "realistic" : "every_note";
    for (const bool fit : {false, true}) {
      benchmark::RegisterBenchmark(
          ("retune" + std::string(fit ? "_fit_" : "_") + kind + "/" + grid_name + "/" +
           kernels.name)
              .c_str(),
          [=](benchmark::State& state) {
            Grid grid = make_grid(patterns, channels, cells);
            const vandrel::RateConversion rate = four_retuned_samples();
            vandrel::RetuneReport report;
            against_memcpy(state, grid, [&] {
              if (!fit) return kernels.retune(grid.image, grid.layout, rate, &report, nullptr);
              vandrel::TableFitTally tally(rate);
              kernels.retune(grid.image, grid.layout, rate, &report, &tally);
              benchmark::DoNotOptimize(tally.fit());
            });
          })
          ->UseManualTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  register_memcpy(256, 32);  // the largest grid, 2 MiB
  register_memcpy(64, 4);    // a typical one, 64 KiB
  for (const vandrel::TransformKernels& kernels : vandrel::runnable_kernels()) {
    register_walks(kernels, 256, 32);
    register_walks(kernels, 64, 4);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
