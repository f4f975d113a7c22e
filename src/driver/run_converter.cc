// The fixed run sequence; the first failure ends it through one procedure
// that releases what is held and prints the status's message.
#include "driver/run_converter.h"

#include "driver/output_writer.h"
#include "driver/run_resources.h"
#include "driver/source_loader.h"
#include "module/module_layout.h"
#include "module/module_summary.h"
#include "module/pattern_grid.h"
#include "orders/read_conversion_orders.h"
#include "transforms/remap_channels.h"
#include "transforms/retune_periods.h"

namespace vandrel {
namespace {

ExitStatus fail(RunResources& resources, ExitStatus status, std::ostream& out) {
  release_resources(resources);
  out << failure_message(status);
  return status;
}

}  // namespace

ExitStatus run_converter(std::span<const std::string> args, std::ostream& out) {
  out << "Vandrel V1.0 by Quarnby.\n\n";
  RunResources resources;
  if (args.size() != 3) {
    return fail(resources, ExitStatus::InvalidParameterCount, out);
  }
  const std::string& source_path = args[0];
  const std::string& output_path = args[1];
  const std::string& orders_name = args[2];

  if (const ExitStatus status = load_source_image(source_path, resources);
      status != ExitStatus::Success) {
    return fail(resources, status, out);
  }
  out << "Source ProTracker file loaded ...\n";
  ModuleImage& image = *resources.image;

  if (!image_holds_header(image)) {
    return fail(resources, ExitStatus::SourceInvalid, out);
  }
  const ModuleLayout layout = detect_layout(image);
  print_module_summary(layout, out);
  if (!image_holds_grid(image, layout)) {
    return fail(resources, ExitStatus::SourceInvalid, out);
  }

  ConversionOrders orders;
  if (const ExitStatus status = read_conversion_orders(orders_name, layout.channels,
                                                       &resources.orders_reader, out, &orders);
      status != ExitStatus::Success) {
    return fail(resources, status, out);
  }
  // Retuning first: it counts channels as they are stored in the source.
  if (orders.rate_conversion.active) {
    retune_periods(image, layout, orders.rate_conversion, out);
  }
  if (orders.channel_conversion.active) {
    remap_channels(image, layout, orders.channel_conversion, out);
  }

  if (const ExitStatus status = write_output_image(output_path, image, out);
      status != ExitStatus::Success) {
    return fail(resources, status, out);
  }
  resources.image.reset();
  out << "done\n\n";
  return ExitStatus::Success;
}

}  // namespace vandrel
