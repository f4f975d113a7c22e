// Description and conversion of an image in memory.
#include "driver/conversion_steps.h"

#include "module/module_summary.h"
#include "module/pattern_grid.h"
#include "transforms/remap_channels.h"
#include "transforms/retune_periods.h"

namespace vandrel {

ExitStatus describe_module(const ModuleImage& image, std::ostream& out, ModuleLayout* layout) {
  if (!image_holds_header(image)) return ExitStatus::SourceInvalid;
  *layout = detect_layout(image);
  print_module_summary(*layout, out);
  if (!image_holds_grid(image, *layout)) return ExitStatus::SourceInvalid;
  return ExitStatus::Success;
}

void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, std::ostream& out) {
  // Retuning first: it counts channels as they are stored in the source.
  if (orders.rate_conversion.active) {
    retune_periods(image, layout, orders.rate_conversion, out);
  }
  if (orders.channel_conversion.active) {
    remap_channels(image, layout, orders.channel_conversion, out);
  }
}

}  // namespace vandrel
