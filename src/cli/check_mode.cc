// The --check run: the conversion's run sequence with a copy of the source
// kept to compare the result with, and the report instead of the write.
#include "cli/check_mode.h"

#include "cli/file_inputs.h"
#include "report/check_report.h"

namespace vandrel {
namespace {

// Runs the conversion's steps, printing into `console`. Returns the status
// and, on success, fills *report.
ExitStatus check_conversion(const std::string& source_path, const std::string& orders_name,
                            Console& console, CheckReport* report) {
  FileInputs inputs(source_path, orders_name);
  ConversionRun run;
  if (const Outcome converted = run_conversion(inputs, true, console, &run); !converted.ok()) {
    return converted.status;
  }
  const bool reported =
      make_check_report(run.source->all(), *run.resources.image, run.converted, report);
  release_resources(run.resources);
  if (!reported) {
    const Outcome no_memory = Outcome::failure(
        ExitStatus::SystemError,
        "no memory for a copy of '" + source_path + "' to compare the conversion with");
    report_failure(no_memory, console);
    return no_memory.status;
  }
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
