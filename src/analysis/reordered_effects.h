// The rows whose global effects (Fxx, Bxx, Dxx, E6x, EEx), which players
// apply in channel order, a remap puts in another order.
#ifndef VANDREL_ANALYSIS_REORDERED_EFFECTS_H_
#define VANDREL_ANALYSIS_REORDERED_EFFECTS_H_

#include <optional>

#include "findings/finding.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel {

// REQUIRES: `source` and `output` hold the grid before and after its
//           conversion by a list whose remap is `remap` (active); each
//           output channel holds, as far as effects go, the cells of the
//           source channel the map names for it (retuning changes periods
//           alone)
// The rows whose global effects the output holds in another order, the
// same effects otherwise (a remap that drops or duplicates one is said
// apart); none when no row has them.
std::optional<GlobalEffectsReordered> reordered_effects(const ModuleImage& source,
                                                        const ModuleImage& output,
                                                        const ModuleLayout& layout,
                                                        const ChannelConversion& remap);

}  // namespace vandrel

#endif  // VANDREL_ANALYSIS_REORDERED_EFFECTS_H_
