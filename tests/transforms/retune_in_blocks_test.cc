// Every walk this processor runs, taken block by block as the command line
// takes the grid: blocks of random sizes, each copied into a buffer of its
// own and retuned there, give the image, report and table fit of that walk
// over the whole grid.
#include "transforms/retune_in_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "random_grid.h"
#include "retune_checks.h"

namespace vandrel {
namespace {

using testing::RandomModule;

class RetuneInBlocks : public ::testing::TestWithParam<TransformKernels> {};

// The same seed starts every instance, so each walk gets the same modules, rates and splits, and a
// failure under one kernel can be compared with the others.
TEST_P(RetuneInBlocks, RandomSplitsGiveTheWholeGridsImageAndReport) {
  const RetuneWalk walk = GetParam().retune;
  std::mt19937 random(20261224);
  int clamped = 0, blocks = 0;
  for (const int channels : {4, 5, 6, 8, 9, 16, 17, 31, 32}) {
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE("channels " + std::to_string(channels) + ", round " + std::to_string(round));
      const RandomModule module =
          testing::random_module(random, channels, 1 + round, kTaggedInstruments, 3);
      const RateConversion rate = random_rates(random, false);
      ModuleImage whole;
      ASSERT_TRUE(ModuleImage::copy_of(module.bytes, &whole));
      RetuneReport expected;
      TableFitTally expected_fit(rate);
      walk(whole, module.layout, rate, &expected, &expected_fit);

      // Starts as the source bytes and takes each retuned block in place, so the final comparison
      // also shows a write outside the grid by the whole walk.
      std::vector<std::uint8_t> result = module.bytes;
      RetuneReport report;
      TableFitTally fit(rate);
      GridBlock block;
      block.layout = module.layout;
      // Each buffer holds only its block's cells, which therefore start at byte 0, while `at`
      // keeps the block's place in the module.
      block.layout.pattern_data_offset = 0;
      std::size_t at = module.layout.pattern_data_offset;
      for (const int patterns : testing::random_split(random, module.layout.patterns, 3)) {
        block.layout.patterns = patterns;
        // With the offset at 0 the grid's end is also its size: 2 patterns of 4 channels take 2 *
        // 64 * 4 * 4 = 2048 bytes.
        const std::size_t size = grid_end(block.layout);
        ModuleImage buffer;
        ASSERT_TRUE(ModuleImage::copy_of(std::span(result).subspan(at, size), &buffer));
        block.image = &buffer;
        // Taken from the block as it was before the retune, but handed on only afterwards, since
        // this block's walk still needs the samples remembered from the blocks before it.
        const ChannelSamples after = remembered_after(block);
        retune_block(walk, block, rate, &report, &fit);
        std::copy(buffer.all().begin(), buffer.all().end(),
                  result.begin() + static_cast<std::ptrdiff_t>(at));
        at += size;
        // Rows count on through the whole grid, so that positions in the report match those of the
        // undivided walk.
        block.first_row += row_count(block.layout);
        block.remembered = after;
        ++blocks;
      }
      EXPECT_TRUE(std::equal(result.begin(), result.end(), whole.all().begin()));
      expect_same_report(report, expected);
      expect_same_fit(fit.fit(), expected_fit.fit());
      clamped += expected.out_of_limits;
    }
  }
  // Keeps the comparison from passing on data that hardly reaches the limits or is hardly split:
  // 90 modules must give over 200 blocks.
  EXPECT_GT(clamped, 20);
  EXPECT_GT(blocks, 200);
}

INSTANTIATE_TEST_SUITE_P(Runnable, RetuneInBlocks, ::testing::ValuesIn(runnable_kernels()),
                         [](const ::testing::TestParamInfo<TransformKernels>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vandrel
