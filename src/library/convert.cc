// vandrel::convert: the run sequence over bytes in memory, with the same
// steps and messages as the command line, the orders list given as text and
// the output kept.
#include "library/memory_inputs.h"
#include "library/no_memory.h"
#include "library/status.h"
#include "pipeline/conversion_run.h"
#include "pipeline/run_messages.h"
#include "report/check_report.h"
#include "report/escaped_text.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

// The run's findings as the public warnings.
std::vector<Warning> warnings_of(const RunReport& report, const RunNames& names) {
  std::vector<Warning> warnings;
  // Pointers to the report's own lists, so it must outlive this loop. The copy step's findings are
  // added last and so end the warnings.
  std::vector<const Findings*> steps;
  for (const Findings* step : report.finding_steps()) steps.push_back(step);
  steps.push_back(&report.copy_findings);
  for (const Findings* step : steps) {
    for (const Finding& finding : *step) {
      const Warning::Subject subject =
          finding.subject == Subject::kList ? Warning::Subject::kList : Warning::Subject::kModule;
      // As the command shows them, outside bytes escaped.
      warnings.push_back(
          {subject, finding_kind(finding), escaped_text(finding_text(finding, names))});
    }
  }
  return warnings;
}

Conversion finish(const CapturedConsole& console, const RunReport& report, const RunNames& names,
                  ExitStatus status) {
  Conversion result;
  result.status = library_status(status);
  // Takes the console as it stands, so whatever the caller wants shown must be printed before this
  // call.
  result.console = console.out;
  result.warnings = warnings_of(report, names);
  if (!report.outcome.ok()) result.reason = escaped_text(report.outcome.reason);
  // A failed run has no check report, hence the null. On success the caller fills check_json
  // itself.
  if (status != ExitStatus::Success) result.check_json = check_json(status, console, nullptr);
  return result;
}

Conversion convert_or_throw(std::span<const std::uint8_t> module, std::string_view orders_text,
                            std::string_view orders_name) {
  MemoryInputs inputs(module, orders_text, orders_name);
  ConversionRun run;
  const Outcome outcome = run_conversion(inputs, false, &run);
  const RunNames names{inputs.module_name(), orders_name};
  CapturedConsole console;
  // Printed before the outcome is tested, so a failed run keeps its console text too.
  print_run(run.report, names, console);
  if (!outcome.ok()) return finish(console, run.report, names, outcome.status);
  CheckReport report;
  std::string checked;
  const ModuleImage& image = *run.resources.image;
  // When no report can be made, `checked` stays empty and the conversion still succeeds.
  if (make_check_report(module, image, run.converted, &report)) {
    // Made before the two closing messages are printed, so it is given a console without them,
    // while finish() below copies one that has them.
    checked = check_json(ExitStatus::Success, console, &report);
  }
  console.print(kWritingOutput);
  console.print(kOutputWritten);
  Conversion result = finish(console, run.report, names, ExitStatus::Success);
  result.check_json = std::move(checked);
  // The image is reached through `run`, which ends with this function, so the bytes are copied
  // out.
  result.output.assign(image.all().begin(), image.all().end());
  return result;
}

}  // namespace

Conversion convert(std::span<const std::uint8_t> module, std::string_view orders_text,
                   std::string_view orders_name) {
  return or_no_memory<convert_or_throw>(module, orders_text, orders_name);
}

}  // namespace vandrel
