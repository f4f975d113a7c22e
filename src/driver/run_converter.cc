// The fixed run sequence; the first failure ends it through one procedure
// that releases what is held and prints the status's message.
#include "driver/run_converter.h"

#include "driver/conversion_steps.h"
#include "driver/output_writer.h"
#include "driver/run_resources.h"
#include "driver/source_loader.h"
#include "driver/version.h"
#include "orders/read_conversion_orders.h"

namespace vandrel {
namespace {

ExitStatus fail(RunResources& resources, ExitStatus status, std::ostream& out) {
  release_resources(resources);
  out << failure_message(status);
  return status;
}

}  // namespace

ExitStatus run_converter(std::span<const std::string> args, std::ostream& out) {
  // The banner reads exactly so on purpose: existing scripts match it; do not change it.
  out << "Vandrel V" VANDREL_VERSION_MAJOR "." VANDREL_VERSION_MINOR " by Quarnby.\n\n";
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

  ModuleLayout layout;
  if (const ExitStatus status = describe_module(image, out, &layout);
      status != ExitStatus::Success) {
    return fail(resources, status, out);
  }

  ConversionOrders orders;
  if (const ExitStatus status = read_conversion_orders(orders_name, layout.channels,
                                                       &resources.orders_reader, out, &orders);
      status != ExitStatus::Success) {
    return fail(resources, status, out);
  }
  apply_conversions(image, layout, orders, out);

  if (const ExitStatus status = write_output_image(output_path, image, out);
      status != ExitStatus::Success) {
    return fail(resources, status, out);
  }
  resources.image.reset();
  out << "done\n\n";
  return ExitStatus::Success;
}

}  // namespace vandrel
