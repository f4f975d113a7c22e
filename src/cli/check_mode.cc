// The --check run: the conversion's run sequence with a copy of the source
// kept to compare the result with, a look at the output path when one is
// given, and the report instead of the write.
#include "cli/check_mode.h"

#include "cli/file_inputs.h"
#include "cli/os/safe_write_target.h"
#include "pipeline/run_messages.h"
#include "report/check_report.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

// The operands of a check: a conversion's, OUTPUT being optional.
struct CheckOperands {
  const std::string& source_path;
  const std::string* output_path;  // null when not given
  const std::string& orders_name;
};

CheckOperands check_operands(std::span<const std::string> operands) {
  if (operands.size() == 3) return {operands[0], &operands[1], operands[2]};
  return {operands[0], nullptr, operands[1]};
}

// Runs the conversion's steps, printing into `console`, then finds whether
// the output could be written. Returns the status and, on success, fills
// *report.
ExitStatus check_conversion(const CheckOperands& operands, Console& console, CheckReport* report) {
  FileInputs inputs(operands.source_path, operands.orders_name, operands.output_path);
  announce_terminal_source(operands.source_path, console);
  ConversionRun run;
  const Outcome converted = run_conversion(inputs, true, &run);
  print_run(run.report,
            {operands.source_path, operands.orders_name,
             operands.output_path != nullptr ? std::string_view(*operands.output_path) : ""},
            console);
  if (!converted.ok()) return converted.status;
  const bool reported =
      make_check_report(run.source->all(), *run.resources.image, run.converted, report);
  release_resources(run.resources);
  if (!reported) {
    const Outcome no_memory = Outcome::failure(
        ExitStatus::SystemError,
        "no memory for a copy of '" + operands.source_path + "' to compare the conversion with");
    report_failure(no_memory, console);
    return no_memory.status;
  }
  if (operands.output_path != nullptr) {
    if (const Outcome writable = probe_output_target(*operands.output_path); !writable.ok()) {
      // What the conversion's last step would print.
      console.print(kWritingOutput);
      report_failure(writable, console);
      return writable.status;
    }
  }
  return ExitStatus::Success;
}

}  // namespace

ExitStatus run_check_mode(std::span<const std::string> operands, bool json, Console& console) {
  const CheckOperands named = check_operands(operands);
  CheckReport report;
  if (!json) {
    const ExitStatus status = check_conversion(named, console, &report);
    if (status == ExitStatus::Success) console.print(check_report_text(report));
    return status;
  }
  // The run's standard output goes into the object; warnings and reasons
  // also reach the error stream, for people.
  CapturedConsole run;
  const ExitStatus status = check_conversion(named, run, &report);
  for (const std::string& warning : run.warnings) console.warning(warning);
  for (const std::string& error : run.errors) console.error(error);
  for (const std::string& hint : run.hints) console.hint(hint);
  console.print(check_json(status, run, status == ExitStatus::Success ? &report : nullptr) + "\n");
  return status;
}

}  // namespace vandrel
