// The in-memory steps of a run, shared by the run driver and by callers that
// convert images held in memory: describing the module and applying the
// conversions the orders ask for.
#ifndef VANDREL_DRIVER_CONVERSION_STEPS_H_
#define VANDREL_DRIVER_CONVERSION_STEPS_H_

#include <ostream>

#include "driver/exit_status.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel {

// Detects the layout and prints the summary. Returns SourceInvalid, before
// the summary, when the image is too short for the header, and after it
// when it is too short for the pattern data the layout announces.
ExitStatus describe_module(const ModuleImage& image, std::ostream& out, ModuleLayout* layout);

// REQUIRES: describe_module succeeded for image and layout; orders valid
// Retunes periods, then remaps channels, each only when active.
void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, std::ostream& out);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_CONVERSION_STEPS_H_
