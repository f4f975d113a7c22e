// The fixed run sequence; the first failure ends it through one procedure
// that releases what is held and prints the status's message and reason.
#include "driver/run_converter.h"

#include "driver/conversion_steps.h"
#include "driver/orders_file.h"
#include "driver/output_writer.h"
#include "driver/run_messages.h"
#include "driver/run_resources.h"
#include "driver/source_loader.h"

namespace vandrel {
namespace {

ExitStatus fail(RunResources& resources, const Outcome& outcome, Console& console) {
  release_resources(resources);
  report_failure(outcome, console);
  return outcome.status;
}

}  // namespace

ExitStatus refuse_command_line(const std::string& reason, Console& console) {
  console.print(kBanner);
  report_failure(Outcome::failure(ExitStatus::InvalidParameterCount,
                                  reason +
                                      "\nUsage: vandrel SOURCE OUTPUT ORDERS\n"
                                      "Try 'vandrel --help' for more information."),
                 console);
  return ExitStatus::InvalidParameterCount;
}

ExitStatus run_converter(std::span<const std::string> args, Console& console) {
  if (args.size() != 3) {
    return refuse_command_line(
        "expected 3 arguments (SOURCE OUTPUT ORDERS), got " + std::to_string(args.size()), console);
  }
  // Scripts match the banner as it stands; it is kept on purpose.
  console.print(kBanner);
  RunResources resources;
  const std::string& source_path = args[0];
  const std::string& output_path = args[1];
  const std::string& orders_name = args[2];

  if (Outcome loaded = load_source_image(source_path, resources); !loaded.ok()) {
    return fail(resources, loaded, console);
  }
  console.print(kSourceLoaded);

  ConvertedModule converted;
  if (Outcome outcome =
          convert_loaded_image(*resources.image, orders_name, orders_file_opener(orders_name),
                               &resources.orders_reader, console, &converted);
      !outcome.ok()) {
    // A module that is refused is named, as the other files are in reasons.
    if (outcome.status == ExitStatus::SourceInvalid) {
      outcome.reason = source_path + ": " + outcome.reason;
    }
    return fail(resources, outcome, console);
  }

  if (Outcome written = write_output_image(output_path, *resources.image, console); !written.ok()) {
    return fail(resources, written, console);
  }
  resources.image.reset();
  console.print(kOutputWritten);
  return ExitStatus::Success;
}

}  // namespace vandrel
