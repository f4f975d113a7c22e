// The in-memory steps of a run between loading and writing, shared by the
// command-line run, the check mode and callers that convert images held in
// memory: describing the module, reading the orders list and applying the
// conversions it asks for.
#ifndef VANDREL_DRIVER_CONVERSION_STEPS_H_
#define VANDREL_DRIVER_CONVERSION_STEPS_H_

#include <functional>
#include <optional>

#include "driver/console.h"
#include "driver/outcome.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "orders/orders_list_reader.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// What the steps found and did, for the reports that follow a conversion.
struct ConvertedModule {
  ModuleLayout layout;
  ConversionOrders orders;
  RetuneReport retune;  // all zero unless retuning ran
};

// Opens the orders list into *reader: a file below the current directory
// for the command line, a text for in-memory callers. A failure is
// OrdersOpenFailed with its reason.
using OrdersOpener = std::function<Outcome(std::optional<OrdersListReader>* reader)>;

// Prints a failed step's message on standard output and its reason on the
// error stream.
void report_failure(const Outcome& outcome, Console& console);

// Detects the layout and prints the summary. Fails with SourceInvalid,
// before the summary, when the image is too short for the header, and after
// it for the reasons of module/module_refusal.h; a refused file that
// carries another format's signature is named as that format.
Outcome describe_module(const ModuleImage& image, Console& console, ModuleLayout* layout);

// REQUIRES: describe_module succeeded for image and layout; orders valid
// Retunes periods, then remaps channels, each only when active, printing
// each step's lines, and a warning for each sample whose notes were clamped.
void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, Console& console, RetuneReport* retune);

// REQUIRES: the image is loaded, "Source ProTracker file loaded ..." printed,
//           and *orders_reader empty
// Describes the module, opens the orders list with `open_orders` into
// *orders_reader, validates it, releases the reader and prints "Conversion
// orders loaded ...", then applies the conversions. On failure whatever
// reader was opened is left in *orders_reader for the caller to release.
// `orders_name` names the list, as the user gave it, in warnings and reasons.
Outcome convert_loaded_image(ModuleImage& image, std::string_view orders_name,
                             const OrdersOpener& open_orders,
                             std::optional<OrdersListReader>* orders_reader, Console& console,
                             ConvertedModule* result);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_CONVERSION_STEPS_H_
