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

namespace vandrel {
namespace {

Conversion finish(const CapturedConsole& console, ExitStatus status) {
  Conversion result;
  result.status = library_status(status);
  result.console = console.out;
  // As the command shows them, outside bytes escaped.
  for (const std::string& warning : console.warnings)
    result.warnings.push_back(escaped_text(warning));
  if (!console.errors.empty()) result.reason = escaped_text(console.errors.front());
  if (status != ExitStatus::Success) result.check_json = check_json(status, console, nullptr);
  return result;
}

Conversion convert_or_throw(std::span<const std::uint8_t> module, std::string_view orders_text,
                            std::string_view orders_name) {
  CapturedConsole console;
  MemoryInputs inputs(module, orders_text, orders_name);
  ConversionRun run;
  if (const Outcome outcome = run_conversion(inputs, false, console, &run); !outcome.ok()) {
    return finish(console, outcome.status);
  }
  CheckReport report;
  std::string checked;
  const ModuleImage& image = *run.resources.image;
  if (make_check_report(module, image, run.converted, &report)) {
    checked = check_json(ExitStatus::Success, console, &report);
  }
  console.print(kWritingOutput);
  console.print(kOutputWritten);
  Conversion result = finish(console, ExitStatus::Success);
  result.check_json = std::move(checked);
  result.output.assign(image.all().begin(), image.all().end());
  return result;
}

}  // namespace

Conversion convert(std::span<const std::uint8_t> module, std::string_view orders_text,
                   std::string_view orders_name) {
  return or_no_memory<convert_or_throw>(module, orders_text, orders_name);
}

}  // namespace vandrel
