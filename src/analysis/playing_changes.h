// What a conversion changes in how players play a module beyond the pitch
// of its notes: the tracker each player takes it for, the channel order of
// global effects that share a row, the source's damage that the output
// carries, and a list that changed nothing at all.
#ifndef VANDREL_ANALYSIS_PLAYING_CHANGES_H_
#define VANDREL_ANALYSIS_PLAYING_CHANGES_H_

#include "findings/finding.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel {

// REQUIRES: `source` and `output` are the module before and after its
//           conversion by `orders`, each holding at least its header and
//           grid, with the module's size; the bytes past the grid are the
//           same in both
// The findings about the output, in this order: that it is a copy of the
// source; each player whose reading of the tracker changed; the rows whose
// global effects the remap reorders; and each kind of damage in the source's
// health report (sample numbers past the records, loops past their sample's
// end, sample data cut short, a restart byte past the song) that the
// output's report still has.
Findings playing_changes(const ModuleImage& source, const ModuleImage& output,
                         const ModuleLayout& layout, const ConversionOrders& orders);

}  // namespace vandrel

#endif  // VANDREL_ANALYSIS_PLAYING_CHANGES_H_
