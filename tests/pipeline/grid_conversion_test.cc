// The conversions taken block by block as the command line takes the grid,
// against apply_conversions over the whole image: for both retuning methods,
// remapping and both at once, with blocks of random sizes copied into
// buffers of their own, the converted header and grid, the steps recorded
// and every finding are the same, with the samples of either order.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pipeline/conversion_run.h"
#include "random_grid.h"

namespace vandrel {
namespace {

using testing::RandomModule;

// Draws orders whose values stay in range whichever conversions are on. The settings are filled in
// even for an inactive conversion, so only its `active` flag tells the two apart.
ConversionOrders random_orders(std::mt19937& random, int channels, bool retune, bool remap) {
  ConversionOrders orders;
  RateConversion& rate = orders.rate_conversion;
  rate.active = retune;
  rate.method = random() % 2 == 0 ? RetuneMethod::Notes : RetuneMethod::Periods;
  rate.sample_order = random() % 2 == 0 ? SampleOrder::Song : SampleOrder::Storage;
  // The two ranges don't meet, 108 at most against 907 at least, so the lower limit is always
  // below the upper.
  rate.min_per = std::uniform_int_distribution<std::int32_t>(20, 108)(random);
  rate.max_per = std::uniform_int_distribution<std::int32_t>(907, 4095)(random);
  rate.base_freq = std::uniform_int_distribution<std::int32_t>(8000, 9000)(random);
  std::uniform_int_distribution<std::int32_t> sample_rate(2000, 30000);
  // About a third of the samples get the base frequency itself, a ratio of exactly 1, among rates
  // that mostly differ from it.
  for (std::int32_t& r : rate.sample_rate)
    r = random() % 3 == 0 ? rate.base_freq : sample_rate(random);
  ChannelConversion& channel = orders.channel_conversion;
  channel.active = remap;
  // Both bounds are inclusive, hence `channels - 1`. Sources may repeat, so one channel can be
  // copied to several places and another dropped.
  std::uniform_int_distribution<std::int32_t> source(0, channels - 1);
  for (int c = 0; c < channels; ++c)
    channel.channel_map[static_cast<std::size_t>(c)] = source(random);
  return orders;
}

// What either way of converting leaves behind, in one form so that the test can compare them field
// by field.
struct Converted {
  std::vector<std::uint8_t> bytes;
  RunReport report;
  RetuneReport retune;
};

// The expected result: one call over a copy of the whole module, which leaves `module` as it was
// for the second run.
Converted whole_run(const RandomModule& module, const ConversionOrders& orders) {
  Converted run;
  ModuleImage image;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and can't stand
  // in a function that returns one.
  EXPECT_TRUE(ModuleImage::copy_of(module.bytes, &image));
  apply_conversions(image, module.layout, orders, &run.report, &run.retune);
  run.bytes.assign(image.all().begin(), image.all().end());
  return run;
}

// The header in an image of its own, the grid in blocks of `runs` patterns.
Converted run_in_blocks(const RandomModule& module, const ConversionOrders& orders,
                        const std::vector<int>& runs) {
  Converted run;
  // Starts as the unconverted module. Blocks and header are written back over it, so bytes outside
  // them stay as they were and are compared as well.
  run.bytes = module.bytes;
  ModuleImage header;
  EXPECT_TRUE(ModuleImage::copy_of(std::span(module.bytes).first(kMinimumImageSize), &header));
  GridConversion conversion(header, module.layout, orders);
  ModuleLayout grid_layout = module.layout;
  // The copied grid begins at byte 0 of its own image, so the offset must be 0 there; `grid_end`
  // then gives the grid's length.
  grid_layout.pattern_data_offset = 0;
  ModuleImage grid;
  EXPECT_TRUE(ModuleImage::copy_of(
      std::span(module.bytes).subspan(module.layout.pattern_data_offset, grid_end(grid_layout)),
      &grid));
  // Following the song takes the whole grid at once, still unconverted, so it comes before the
  // first block is converted.
  if (conversion.follows_song()) conversion.follow_song(grid, grid_layout);
  GridBlock block;
  block.layout = module.layout;
  block.layout.pattern_data_offset = 0;
  std::size_t at = module.layout.pattern_data_offset;
  for (const int patterns : runs) {
    // The layout is cut to this block's patterns, so that `grid_end` and `row_count` below measure
    // the block and not the whole grid.
    block.layout.patterns = patterns;
    const std::size_t size = grid_end(block.layout);
    ModuleImage buffer;
    // Earlier blocks wrote only below `at`, so these bytes are still the original ones.
    EXPECT_TRUE(ModuleImage::copy_of(std::span(run.bytes).subspan(at, size), &buffer));
    block.image = &buffer;
    // Taken before `convert`, which changes the buffer in place: the next block must start from
    // the samples remembered in the original grid, not the converted one.
    const ChannelSamples after = remembered_after(block);
    conversion.convert(block);
    std::copy(buffer.all().begin(), buffer.all().end(),
              run.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    at += size;
    // Rows count on from the start of the grid: after blocks of 3 and 2 patterns, the third begins
    // at the row count of 5.
    block.first_row += row_count(block.layout);
    block.remembered = after;
  }
  // Called once, after the last block, to complete the header and fill both reports.
  conversion.finish(header, &run.report, &run.retune);
  // Only the bytes ahead of the grid go back; copying any more of the header image could overwrite
  // converted patterns.
  const auto header_bytes = header.all().first(module.layout.pattern_data_offset);
  std::copy(header_bytes.begin(), header_bytes.end(), run.bytes.begin());
  return run;
}

TEST(GridConversion, RandomSplitsGiveTheWholeImagesConversion) {
  std::mt19937 random(20261225);
  // Counts of the rounds that really used note retuning or gave findings, so that the test can't
  // pass on comparisons of nothing.
  int notes_runs = 0, warned = 0;
  for (const int instruments : {kTaggedInstruments, kUntaggedInstruments}) {
    for (const int channels :
         instruments == kTaggedInstruments ? std::vector<int>{4, 6, 12, 32} : std::vector<int>{4}) {
      for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(std::to_string(instruments) + " instruments, " + std::to_string(channels) +
                     " channels, round " + std::to_string(round));
        const RandomModule module =
            testing::random_module(random, channels, 2 + round, instruments, 2);
        // Round 0 only retunes, round 1 does both and round 2 only remaps, then the cycle repeats;
        // no round leaves both off.
        const ConversionOrders orders =
            random_orders(random, channels, round % 3 != 2, round % 3 != 0);
        const Converted expected = whole_run(module, orders);
        const Converted got =
            run_in_blocks(module, orders, testing::random_split(random, module.layout.patterns, 4));
        // Compares the entire module, header and untouched bytes included, not just the grid.
        EXPECT_EQ(got.bytes, expected.bytes);
        EXPECT_EQ(got.report.retuned_out_of_limits, expected.report.retuned_out_of_limits);
        EXPECT_EQ(got.report.remapped, expected.report.remapped);
        EXPECT_EQ(got.report.conversion_findings, expected.report.conversion_findings);
        EXPECT_EQ(got.retune.out_of_limits, expected.retune.out_of_limits);
        notes_runs +=
            orders.rate_conversion.active && orders.rate_conversion.method == RetuneMethod::Notes;
        warned += !expected.report.conversion_findings.empty();
      }
    }
  }
  // Five pairings of instruments and channels, 12 rounds each, make 60 runs; 40 retune and about
  // half of those draw Notes, so some 20 are expected.
  EXPECT_GT(notes_runs, 10);
  EXPECT_GT(warned, 20);
}

}  // namespace
}  // namespace vandrel
