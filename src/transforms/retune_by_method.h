// Retuning by the method the orders list names, with the warnings that
// method has about how players will play the result.
#ifndef VANDREL_TRANSFORMS_RETUNE_BY_METHOD_H_
#define VANDREL_TRANSFORMS_RETUNE_BY_METHOD_H_

#include <string>
#include <vector>

#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// REQUIRES: image_holds_grid(image, layout), rate.active
// Runs retune_periods or retune_notes as rate.method says, fills *report
// with the notes retuned and clamped, and sets *warnings to the method's
// warnings (transforms/retune_warnings.h).
void retune_by_method(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, std::vector<std::string>* warnings);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_BY_METHOD_H_
