// Every vector walk this processor runs, against the reference walks: the
// retuning division for every period at every rate over a spread of base
// frequencies, and whole random grids of every channel count, image and
// report alike.
#include "transforms/kernels/transform_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "module/pattern_grid.h"
#include "retune_checks.h"

namespace vandrel {
namespace {

std::vector<TransformKernels> vector_kernels() {
  const std::span<const TransformKernels> runnable = runnable_kernels();
  return {runnable.begin() + 1, runnable.end()};  // all but the reference
}

class KernelTest : public testing::TestWithParam<TransformKernels> {};

}  // namespace

// Failure messages name the set.
void PrintTo(const TransformKernels& kernels, std::ostream* out) { *out << kernels.name; }

namespace {

std::string kernel_name(const testing::TestParamInfo<TransformKernels>& info) {
  return info.param.name;
}

// The exact rule for periods 1..4095 at one rate, kept incrementally: each
// period step adds 2 * base_freq to the numerator, that is a fixed quotient
// and remainder, with at most one carry.
std::vector<std::int32_t> exact_quotients(std::int32_t rate, std::int32_t base_freq) {
  std::vector<std::int32_t> quotients(4095);
  const std::int32_t divisor = 2 * rate, step = 2 * base_freq;
  const std::int32_t step_quotient = step / divisor, step_remainder = step % divisor;
  std::int32_t quotient = (step + rate) / divisor, remainder = (step + rate) % divisor;
  for (std::int32_t& q : quotients) {
    q = quotient;
    quotient += step_quotient;
    remainder += step_remainder;
    if (remainder >= divisor) {
      remainder -= divisor;
      ++quotient;
    }
  }
  return quotients;
}

TEST_P(KernelTest, DivisionIsExactForEveryPeriodAndRate) {
  // The ends of the base range, the usual bases, and some without common
  // factors with typical rates.
  const std::int32_t bases[] = {8000, 8001, 8192, 8363, 8500, 8740, 8999, 9000};
  std::vector<std::int32_t> periods(4095);
  for (int p = 1; p <= 4095; ++p) periods[static_cast<std::size_t>(p - 1)] = p;
  std::vector<std::int32_t> got(periods.size());
  for (const std::int32_t base : bases) {
    for (std::int32_t rate = 500; rate <= 50000; ++rate) {
      GetParam().periods_at_rate(periods, rate, base, got);
      const std::vector<std::int32_t> expected = exact_quotients(rate, base);
      if (got != expected) {
        const auto at = std::mismatch(got.begin(), got.end(), expected.begin());
        FAIL() << "period " << (at.first - got.begin()) + 1 << " at rate " << rate << ", base "
               << base << ": " << *at.first << " instead of " << *at.second;
      }
    }
  }
}

// A random grid with its layout: cells as a module holds them, with sample
// numbers up to 255 (most 0 or 1..31), many empty periods, and the grid
// ending where the image ends.
struct Grid {
  std::vector<std::uint8_t> bytes;
  ModuleLayout layout;
};

Grid random_grid(std::mt19937& random, int channels, int patterns, std::size_t data_offset,
                 int min_period, int max_period) {
  Grid grid;
  grid.layout.channels = channels;
  grid.layout.patterns = patterns;
  grid.layout.pattern_data_offset = data_offset;
  grid.bytes.resize(grid_end(grid.layout));
  std::uniform_int_distribution<int> byte(0, 255), roll(0, 99), low_sample(1, 31),
      period(min_period, max_period);
  for (std::uint8_t& b : grid.bytes) b = static_cast<std::uint8_t>(byte(random));
  for (std::size_t at = data_offset; at < grid.bytes.size(); at += kCellSize) {
    const int what = roll(random);
    const int sample = what < 50 ? 0 : what < 92 ? low_sample(random) : byte(random);
    const int note = roll(random) < 30 ? 0 : period(random);
    grid.bytes[at] = static_cast<std::uint8_t>((sample & 0xF0) | note >> 8);
    grid.bytes[at + 1] = static_cast<std::uint8_t>(note & 0xFF);
    grid.bytes[at + 2] =
        static_cast<std::uint8_t>((sample & 0x0F) << 4 | (grid.bytes[at + 2] & 0x0F));
  }
  return grid;
}

ModuleImage image_of(const std::vector<std::uint8_t>& bytes) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(bytes, &image));
  return image;
}

// Runs the kernel's walk and the reference walk on copies of the grid and
// compares images, reports and the table fits of the notes they hand on;
// returns the reference's report.
RetuneReport expect_retuned_alike(const TransformKernels& kernels, const Grid& grid,
                                  const RateConversion& rate) {
  ModuleImage got = image_of(grid.bytes), expected = image_of(grid.bytes);
  RetuneReport got_report, expected_report;
  TableFitTally got_fit(rate), expected_fit(rate);
  kernels.retune(got, grid.layout, rate, &got_report, &got_fit);
  retune_reference(expected, grid.layout, rate, &expected_report, &expected_fit);
  EXPECT_TRUE(std::equal(got.all().begin(), got.all().end(), expected.all().begin()));
  expect_same_report(got_report, expected_report);
  expect_same_fit(got_fit.fit(), expected_fit.fit());
  // Without a tally, the same image and report.
  ModuleImage untallied = image_of(grid.bytes);
  RetuneReport untallied_report;
  kernels.retune(untallied, grid.layout, rate, &untallied_report, nullptr);
  EXPECT_TRUE(std::equal(untallied.all().begin(), untallied.all().end(), expected.all().begin()));
  expect_same_report(untallied_report, expected_report);
  return expected_report;
}

TEST_P(KernelTest, RetuningMatchesTheReferenceOnRandomGrids) {
  std::mt19937 random(20261221);
  int clamped = 0, unclamped = 0;
  for (int channels = kMinChannels; channels <= kMaxChannels; ++channels) {
    SCOPED_TRACE("channels " + std::to_string(channels));
    for (int round = 0; round < 12; ++round) {
      const int patterns = 1 + round % 4;
      const std::size_t data_offset = round % 2 == 0 ? 1084 : 600;
      const bool tame = round % 3 == 1;
      const Grid grid =
          random_grid(random, channels, patterns, data_offset, tame ? 113 : 1, tame ? 856 : 4095);
      const RetuneReport report =
          expect_retuned_alike(GetParam(), grid, random_rates(random, tame));
      ++(report.out_of_limits ? clamped : unclamped);
    }
  }
  // Both outcomes of the clamp flag were compared.
  EXPECT_GT(clamped, 100);
  EXPECT_GT(unclamped, 100);
}

TEST_P(KernelTest, RetuningMatchesTheReferenceOnTheLargestGrid) {
  std::mt19937 random(5);
  const Grid grid = random_grid(random, 32, 256, 1084, 1, 4095);
  expect_retuned_alike(GetParam(), grid, random_rates(random, false));
}

TEST_P(KernelTest, RetuningCountsEveryClampOfTheLargestGrids) {
  // Every cell a note of sample 1 raised or lowered to a limit: the counts
  // grow as fast as they can, in every lane, over 16,384 rows.
  for (const int channels : {4, 5, 8, 17, 32}) {
    for (const int period : {1, 4095}) {
      SCOPED_TRACE("channels " + std::to_string(channels) + ", period " + std::to_string(period));
      Grid grid;
      grid.layout.channels = channels;
      grid.layout.patterns = 256;
      grid.bytes.assign(grid_end(grid.layout), 0);
      for (std::size_t at = grid.layout.pattern_data_offset; at < grid.bytes.size();
           at += kCellSize) {
        grid.bytes[at] = static_cast<std::uint8_t>(period >> 8);
        grid.bytes[at + 1] = static_cast<std::uint8_t>(period & 0xFF);
        grid.bytes[at + 2] = 0x10;  // sample 1
      }
      const RateConversion rate = rates({{1, period == 1 ? 50000 : 500}}, 108, 907, 9000);
      const RetuneReport report = expect_retuned_alike(GetParam(), grid, rate);
      EXPECT_EQ(report.samples[1].clamped(), static_cast<std::uint32_t>(channels) * 256 * 64);
    }
  }
}

TEST_P(KernelTest, RemappingMatchesTheReferenceOnRandomGrids) {
  std::mt19937 random(20261222);
  for (int channels = kMinChannels; channels <= kMaxChannels; ++channels) {
    SCOPED_TRACE("channels " + std::to_string(channels));
    std::uniform_int_distribution<std::int32_t> source(0, channels - 1);
    for (int round = 0; round < 8; ++round) {
      const Grid grid =
          random_grid(random, channels, 1 + round % 3, round % 2 == 0 ? 1084 : 600, 1, 4095);
      ChannelConversion conversion;
      conversion.active = true;
      // Even rounds: a permutation; odd rounds: any map, duplicates and
      // dropped channels included.
      for (int c = 0; c < channels; ++c) {
        conversion.channel_map[static_cast<std::size_t>(c)] = round % 2 == 0 ? c : source(random);
      }
      if (round % 2 == 0) {
        std::shuffle(conversion.channel_map.begin(), conversion.channel_map.begin() + channels,
                     random);
      }
      ModuleImage got = image_of(grid.bytes), expected = image_of(grid.bytes);
      GetParam().remap(got, grid.layout, conversion);
      remap_reference(expected, grid.layout, conversion);
      EXPECT_TRUE(std::equal(got.all().begin(), got.all().end(), expected.all().begin()))
          << "round " << round;
    }
  }
}

TEST_P(KernelTest, RemappingMatchesTheReferenceOnOrderlyMaps) {
  // Maps that move runs of cells by a fixed number of channels, which a
  // vector walk may copy as whole windows of the row, near the row's ends
  // too.
  struct Map {
    const char* name;
    int (*source)(int channel, int channels);
  };
  const Map maps[] = {
      {"rotation by one", [](int c, int n) { return (c + 1) % n; }},
      {"rotation back by one", [](int c, int n) { return (c + n - 1) % n; }},
      {"rotation by three", [](int c, int n) { return (c + 3) % n; }},
      {"reversal", [](int c, int n) { return n - 1 - c; }},
      {"pairs exchanged", [](int c, int n) { return (c ^ 1) < n ? c ^ 1 : c; }},
      {"first channel everywhere but the last", [](int c, int n) { return c + 1 < n ? 0 : c; }},
      {"first two and last two exchanged",
       [](int c, int n) {
         return n < 2 ? c : c < 2 ? 1 - c : c >= n - 2 ? 2 * n - 3 - c : c;
       }},
  };
  std::mt19937 random(20261223);
  for (int channels = kMinChannels; channels <= kMaxChannels; ++channels) {
    const Grid grid = random_grid(random, channels, 2, 1084, 1, 4095);
    for (const Map& map : maps) {
      SCOPED_TRACE(std::string(map.name) + ", channels " + std::to_string(channels));
      ChannelConversion conversion;
      conversion.active = true;
      for (int c = 0; c < channels; ++c) {
        conversion.channel_map[static_cast<std::size_t>(c)] = map.source(c, channels);
      }
      ModuleImage got = image_of(grid.bytes), expected = image_of(grid.bytes);
      GetParam().remap(got, grid.layout, conversion);
      remap_reference(expected, grid.layout, conversion);
      EXPECT_TRUE(std::equal(got.all().begin(), got.all().end(), expected.all().begin()));
    }
  }
}

TEST_P(KernelTest, PatternPairsGiveTheReferenceResult) {
  // Rows split across two stored patterns: each set's walks must find the
  // cells where the reference finds them, channel memory included.
  std::mt19937 random(20261224);
  for (int round = 0; round < 6; ++round) {
    Grid grid = random_grid(random, 8, 1 + round, 1084, 1, 4095);
    grid.layout.pattern_pairs = true;
    expect_retuned_alike(GetParam(), grid, random_rates(random, round % 2 == 0));
    ChannelConversion conversion;
    conversion.active = true;
    std::uniform_int_distribution<std::int32_t> source(0, 7);
    for (int c = 0; c < 8; ++c)
      conversion.channel_map[static_cast<std::size_t>(c)] = source(random);
    ModuleImage got = image_of(grid.bytes), expected = image_of(grid.bytes);
    GetParam().remap(got, grid.layout, conversion);
    remap_reference(expected, grid.layout, conversion);
    EXPECT_TRUE(std::equal(got.all().begin(), got.all().end(), expected.all().begin()))
        << "round " << round;
  }
}

TEST_P(KernelTest, AGridWithoutPatternsIsLeftAlone) {
  std::mt19937 random(20261225);
  for (int channels = kMinChannels; channels <= kMaxChannels; ++channels) {
    SCOPED_TRACE("channels " + std::to_string(channels));
    const Grid grid = random_grid(random, channels, 0, 1084, 1, 4095);
    ASSERT_EQ(grid.bytes.size(), 1084u);
    const RetuneReport report = expect_retuned_alike(GetParam(), grid, random_rates(random, false));
    EXPECT_FALSE(report.out_of_limits);
    ChannelConversion conversion;
    conversion.active = true;
    for (int c = 0; c < channels; ++c)
      conversion.channel_map[static_cast<std::size_t>(c)] = channels - 1 - c;
    ModuleImage got = image_of(grid.bytes);
    GetParam().remap(got, grid.layout, conversion);
    EXPECT_TRUE(std::equal(got.all().begin(), got.all().end(), grid.bytes.begin()));
  }
}

INSTANTIATE_TEST_SUITE_P(Runnable, KernelTest, testing::ValuesIn(vector_kernels()), kernel_name);
// A processor without vector walks leaves the suite without instances.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KernelTest);

// The vector walks built into this binary that this processor cannot run
// are named here as skipped, so a run shows what it left untested.
TEST(KernelCoverage, EveryBuiltKernelRunsHere) {
#if VANDREL_X86_KERNELS
  for (const std::string built : {"avx2", "avx512"}) {
    const std::span<const TransformKernels> runnable = runnable_kernels();
    const bool runs = std::any_of(runnable.begin(), runnable.end(),
                                  [&](const TransformKernels& k) { return k.name == built; });
    if (!runs)
      GTEST_SKIP() << "this processor cannot run the " << built
                   << " walks; they are not tested here";
  }
  EXPECT_STREQ(chosen_kernels().name, "avx512");
#else
  GTEST_SKIP() << "no vector walks are built for this processor";
#endif
}

// The walks' own query of the processor agrees with the compiler's, which
// asks every leaf and checks the saved register state the same way.
TEST(KernelCoverage, FoundSetsAreThoseTheCompilersQueryReports) {
#if VANDREL_X86_KERNELS
  __builtin_cpu_init();
  std::vector<std::string> expected = {"reference"};
  if (__builtin_cpu_supports("avx2")) expected.push_back("avx2");
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
    expected.push_back("avx512");
  }
  std::vector<std::string> found;
  for (const TransformKernels& kernels : runnable_kernels()) found.push_back(kernels.name);
  EXPECT_EQ(found, expected);
#else
  GTEST_SKIP() << "no vector walks are built for this processor";
#endif
}

}  // namespace
}  // namespace vandrel
