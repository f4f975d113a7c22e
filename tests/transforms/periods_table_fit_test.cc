// The table fit, counted by period from the notes each walk hands on,
// against the rule replayed note by note in storage order on random grids
// (taken whole and, by every walk this processor runs, in random blocks,
// rows stored together or as pattern pairs): the same counts and the same
// furthest error for every sample.
#include "transforms/periods_table_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "module/note_walk.h"
#include "module/period_table.h"
#include "transforms/kernels/transform_kernels.h"
#include "transforms/retune_in_blocks.h"
#include "random_grid.h"
#include "retune_checks.h"

namespace vandrel {
namespace {

// Every note the periods method retunes without a clamp: its cents off
// where loaded as table notes, the furthest from 0 kept (the sharper of
// two equally far), and how many get a period off the table.
TableFit note_by_note(const ModuleImage& image, const ModuleLayout& layout,
                      const RateConversion& rate) {
  TableFit fit{};
  walk_cells_with_samples(
      image, layout, [&](std::size_t, int, std::span<const std::uint8_t, 4> cell, int sample) {
        const std::int32_t period = cell_period(cell);
        if (sample == 0 || sample > kMaxSampleNumber || period == 0 ||
            rate.rate_of(sample) == rate.base_freq)
          return;
        const std::int32_t retuned = retuned_period(period, rate.rate_of(sample), rate.base_freq);
        if (retuned < rate.min_per || retuned > rate.max_per) return;
        SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
        const double cents =
            1200.0 *
            std::log2(
                static_cast<double>(table_period(nearest_note(period))) * rate.base_freq /
                (static_cast<double>(table_period(nearest_note(retuned))) * rate.rate_of(sample)));
        if (entry.notes == 0 || std::fabs(cents) > std::fabs(entry.worst_cents) ||
            (std::fabs(cents) == std::fabs(entry.worst_cents) && cents > entry.worst_cents)) {
          entry.worst_cents = cents;
        }
        ++entry.notes;
        if (table_period(nearest_note(retuned)) != retuned) ++entry.off_table;
      });
  return fit;
}

// The fit of the grid taken whole, and by every walk this processor runs
// in blocks of `split` patterns, is `expected`.
void expect_every_fit(const testing::RandomModule& module, const RateConversion& rate,
                      const std::vector<int>& split, const TableFit& expected) {
  ModuleImage image;
  ASSERT_TRUE(ModuleImage::copy_of(module.bytes, &image));
  TableFit whole;
  ASSERT_TRUE(periods_table_fit(image, module.layout, rate, &whole));
  expect_same_fit(whole, expected);
  for (const TransformKernels& kernels : runnable_kernels()) {
    SCOPED_TRACE(kernels.name);
    TableFitTally in_blocks(rate);
    RetuneReport report;
    GridBlock block = whole_grid(image, module.layout);
    for (const int patterns : split) {
      block.layout.patterns = patterns;
      const ChannelSamples after = remembered_after(block);
      retune_block(kernels.retune, block, rate, &report, &in_blocks);
      block.layout.pattern_data_offset = grid_end(block.layout);
      block.first_row += row_count(block.layout);
      block.remembered = after;
    }
    expect_same_fit(in_blocks.fit(), expected);
    ASSERT_TRUE(ModuleImage::copy_of(module.bytes, &image));
  }
}

TEST(TableFit, CountsByPeriodMatchTheRuleNoteByNote) {
  std::mt19937 random(20261230);
  int off_table = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every fourth round stores 8 channels as pattern pairs.
    const bool pairs = round % 4 == 3;
    testing::RandomModule module = testing::random_module(random, pairs ? 8 : 4 + round % 9,
                                                          1 + round % 7, kTaggedInstruments, 5);
    module.layout.pattern_pairs = pairs;
    const RateConversion rate = random_rates(random, round % 2 == 0);
    ModuleImage image;
    ASSERT_TRUE(ModuleImage::copy_of(module.bytes, &image));
    const TableFit expected = note_by_note(image, module.layout, rate);
    expect_every_fit(module, rate, testing::random_split(random, module.layout.patterns, 2),
                     expected);
    for (const SampleTableFit& e : expected) off_table += static_cast<int>(e.off_table);
  }
  EXPECT_GT(off_table, 1000);
}

// More notes than the tally's own counts hold, most of one sample at one
// period: the counts it moved aside on the way are in the fit too.
TEST(TableFit, CountsPastTheTallysOwnRange) {
  testing::RandomModule module;
  module.layout.channels = 32;
  module.layout.patterns = 128;
  module.bytes.assign(grid_end(module.layout), 0);
  const std::int32_t periods[] = {428, 428, 428, 430, 856, 907, 113};
  std::size_t cell = 0;
  for (std::size_t at = module.layout.pattern_data_offset; at < module.bytes.size();
       at += kCellSize, ++cell) {
    const std::int32_t period = periods[cell % std::size(periods)];
    module.bytes[at] = static_cast<std::uint8_t>(period >> 8);
    module.bytes[at + 1] = static_cast<std::uint8_t>(period & 0xFF);
    module.bytes[at + 2] = cell % 5 == 0 ? 0x20 : 0x10;  // samples 2 and 1
  }
  const RateConversion rate = rates({{1, 16726}, {2, 4181}});
  ModuleImage image;
  ASSERT_TRUE(ModuleImage::copy_of(module.bytes, &image));
  const TableFit expected = note_by_note(image, module.layout, rate);
  ASSERT_GT(expected[1].notes, 3u * 65535);
  expect_every_fit(module, rate, {module.layout.patterns / 2, module.layout.patterns / 2},
                   expected);
}

}  // namespace
}  // namespace vandrel
