// The playing-changes findings worked out in full, as the tests' reference
// for the conversion's own, which reads only what each finding needs: both
// modules' whole analysis, every row's global effects and every period.
#ifndef VANDREL_TESTS_ANALYSIS_PLAYING_CHANGES_REFERENCE_H_
#define VANDREL_TESTS_ANALYSIS_PLAYING_CHANGES_REFERENCE_H_

#include "findings/finding.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel::testing {

// REQUIRES: as for playing_changes
// What playing_changes gives, found the long way.
Findings playing_changes_in_full(const ModuleImage& source, const ModuleImage& output,
                                 const ModuleLayout& layout, const ConversionOrders& orders);

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_ANALYSIS_PLAYING_CHANGES_REFERENCE_H_
