// The --check run: the conversion's steps on the loaded image, a copy of
// the source kept to compare the result with, and the report instead of
// the write.
#include "driver/check_mode.h"

#include "driver/check_report.h"
#include "driver/conversion_steps.h"
#include "driver/orders_file.h"
#include "driver/run_messages.h"
#include "driver/run_resources.h"
#include "driver/source_loader.h"

namespace vandrel {
namespace {

// Runs the conversion's steps, printing into `run`. Returns the status and,
// on success, fills *report.
ExitStatus check_conversion(const std::string& source_path, const std::string& orders_name,
                            Console& run, CheckReport* report) {
  run.print(kBanner);
  RunResources resources;
  const auto fail = [&](const Outcome& outcome) {
    release_resources(resources);
    report_failure(outcome, run);
    return outcome.status;
  };
  if (const Outcome loaded = load_source_image(source_path, resources); !loaded.ok()) {
    return fail(loaded);
  }
  run.print(kSourceLoaded);
  ModuleImage source;
  const Outcome no_memory = Outcome::failure(
      ExitStatus::SystemError,
      "no memory for a copy of '" + source_path + "' to compare the conversion with");
  if (!ModuleImage::copy_of(resources.image->all(), &source)) return fail(no_memory);

  ConvertedModule converted;
  if (Outcome outcome = convert_loaded_image(*resources.image, orders_name,
                                             orders_file_opener(orders_name),
                                             &resources.orders_reader, run, &converted);
      !outcome.ok()) {
    if (outcome.status == ExitStatus::SourceInvalid) {
      outcome.reason = source_path + ": " + outcome.reason;
    }
    return fail(outcome);
  }
  if (!make_check_report(source.all(), *resources.image, converted, report)) return fail(no_memory);
  release_resources(resources);
  return ExitStatus::Success;
}

}  // namespace

ExitStatus run_check_mode(const std::string& source_path, const std::string& orders_name,
                          bool json, Console& console) {
  CheckReport report;
  if (!json) {
    const ExitStatus status = check_conversion(source_path, orders_name, console, &report);
    if (status == ExitStatus::Success) console.print(check_report_text(report));
    return status;
  }
  // The run's standard output goes into the object; warnings and reasons
  // also reach the error stream, for people.
  CapturedConsole run;
  const ExitStatus status = check_conversion(source_path, orders_name, run, &report);
  for (const std::string& warning : run.warnings) console.warning(warning);
  for (const std::string& error : run.errors) console.error(error);
  console.print(check_json(status, run, status == ExitStatus::Success ? &report : nullptr) + "\n");
  return status;
}

}  // namespace vandrel
