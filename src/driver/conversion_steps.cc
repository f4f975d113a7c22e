// Description and conversion of an image in memory, with the console lines
// of each step.
#include "driver/conversion_steps.h"

#include "driver/run_messages.h"
#include "module/module_summary.h"
#include "module/pattern_grid.h"
#include "module/untagged_header.h"
#include "orders/read_conversion_orders.h"
#include "transforms/remap_channels.h"

namespace vandrel {

void report_failure(const Outcome& outcome, Console& console) {
  console.print(failure_message(outcome.status));
  console.error(outcome.reason);
}

Outcome describe_module(const ModuleImage& image, Console& console, ModuleLayout* layout) {
  if (!image_holds_header(image)) {
    return Outcome::failure(ExitStatus::SourceInvalid,
                            "the file is shorter than a module header (" +
                                std::to_string(image.size()) + " bytes of " +
                                std::to_string(kMinimumImageSize) + ")");
  }
  *layout = detect_layout(image);
  console.print(module_summary(*layout));
  if (layout->instruments == kUntaggedInstruments) {
    if (const auto fault = untagged_header_fault(image)) {
      return Outcome::failure(ExitStatus::SourceInvalid,
                              "no format tag and the header is not that of a 15-instrument "
                              "module: " +
                                  describe_fault(*fault));
    }
  }
  if (!image_holds_grid(image, *layout)) {
    return Outcome::failure(ExitStatus::SourceInvalid,
                            "the patterns it announces need " + std::to_string(grid_end(*layout)) +
                                " bytes, the file has " + std::to_string(image.size()));
  }
  return Outcome::success();
}

void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, Console& console, RetuneReport* retune) {
  // Retuning first: it counts channels as they are stored in the source.
  if (orders.rate_conversion.active) {
    console.print(kConvertingPeriods);
    retune_periods(image, layout, orders.rate_conversion, retune);
    console.print(retune->out_of_limits ? kPeriodsOutOfLimits : kPeriodsDone);
  }
  if (orders.channel_conversion.active) {
    console.print(kChannelSwap);
    remap_channels(image, layout, orders.channel_conversion);
    console.print(kChannelSwapDone);
  }
}

Outcome convert_loaded_image(ModuleImage& image, const OrdersOpener& open_orders,
                             std::optional<OrdersListReader>* orders_reader, Console& console,
                             ConvertedModule* result) {
  if (Outcome described = describe_module(image, console, &result->layout); !described.ok()) {
    return described;
  }
  if (Outcome opened = open_orders(orders_reader); !opened.ok()) return opened;
  if (validate_conversion_orders(**orders_reader, result->layout.channels, &result->orders) !=
      ExitStatus::Success) {
    return Outcome::failure(ExitStatus::OrdersInvalid, "the conversion orders list is invalid");
  }
  orders_reader->reset();
  console.print(kOrdersLoaded);
  apply_conversions(image, result->layout, result->orders, console, &result->retune);
  return Outcome::success();
}

}  // namespace vandrel
