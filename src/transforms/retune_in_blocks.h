// Retuning a grid block by block with the walks of transform_kernels.h,
// which each take a block as a whole grid: what a channel remembers from
// the rows before is lent to the walk in the block's first row, and each
// block's report is added to the grid's.
#ifndef VANDREL_TRANSFORMS_RETUNE_IN_BLOCKS_H_
#define VANDREL_TRANSFORMS_RETUNE_IN_BLOCKS_H_

#include <cstddef>

#include "module/grid_block.h"
#include "orders/conversion_orders.h"
#include "transforms/retune_periods.h"
#include "transforms/kernels/transform_kernels.h"

namespace vandrel {

// REQUIRES: rate.active; *report holds what the blocks before this one gave
//           (all zero before the first)
// Retunes the block, the next in storage order, with `walk`, exactly as a
// walk over the whole grid retunes these rows, and adds what it did to
// *report, and to *tally where it is not null.
void retune_block(RetuneWalk walk, const GridBlock& block, const RateConversion& rate,
                  RetuneReport* report, TableFitTally* tally);

// Adds the report of a block whose first row is the grid's row `first_row`
// to *total, the report of the rows before it: the counts, and each
// sample's first clamp where it had none before.
void add_block_report(const RetuneReport& block, std::size_t first_row, RetuneReport* total);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_IN_BLOCKS_H_
