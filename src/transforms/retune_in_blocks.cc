// The loan of remembered samples to a block's first row, and the sum of the
// blocks' reports.
#include "transforms/retune_in_blocks.h"

#include <array>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// The channels whose first cell in the block names no sample while the
// channel remembers one from the rows before: a walk that starts at the
// block would play their notes with no sample, so the cell names the
// remembered one for the walk.
using LentChannels = std::array<bool, kMaxChannels>;

LentChannels lend_remembered_samples(const GridBlock& block) {
  LentChannels lent{};
  for (int channel = 0; channel < block.layout.channels; ++channel) {
    const int remembered = block.remembered[static_cast<std::size_t>(channel)];
    PatternCell cell = cell_at(*block.image, block.layout, 0, channel);
    if (remembered == 0 || cell.sample() != 0) continue;
    cell.set_sample(remembered);
    lent[static_cast<std::size_t>(channel)] = true;
  }
  return lent;
}

// The walks change only periods, so the cells get their empty sample back.
void take_back(const GridBlock& block, const LentChannels& lent) {
  for (int channel = 0; channel < block.layout.channels; ++channel) {
    if (lent[static_cast<std::size_t>(channel)])
      cell_at(*block.image, block.layout, 0, channel).set_sample(0);
  }
}

}  // namespace

void add_block_report(const RetuneReport& block, std::size_t first_row, RetuneReport* total) {
  for (std::size_t sample = 0; sample < block.samples.size(); ++sample) {
    const SampleRetuneCounts& part = block.samples[sample];
    SampleRetuneCounts& sum = total->samples[sample];
    if (sum.clamped() == 0 && part.clamped() != 0) {
      sum.first_clamp_row = first_row + part.first_clamp_row;
      sum.first_clamp_channel = part.first_clamp_channel;
      sum.first_clamp_period = part.first_clamp_period;
      sum.first_clamp_retuned = part.first_clamp_retuned;
    }
    sum.notes_retuned += part.notes_retuned;
    sum.clamped_low += part.clamped_low;
    sum.clamped_high += part.clamped_high;
  }
  total->out_of_limits = total->out_of_limits || block.out_of_limits;
}

void retune_block(RetuneWalk walk, const GridBlock& block, const RateConversion& rate,
                  RetuneReport* report, TableFitTally* tally) {
  const LentChannels lent = lend_remembered_samples(block);
  RetuneReport part;
  walk(*block.image, block.layout, rate, &part, tally);
  take_back(block, lent);
  add_block_report(part, block.first_row, report);
}

}  // namespace vandrel
