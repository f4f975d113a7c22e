// The run sequence over bytes in memory: the same steps and messages as the
// command line, with the orders list given as text and the output kept.
#include "driver/memory_run.h"

#include "driver/check_report.h"
#include "driver/conversion_steps.h"
#include "driver/run_messages.h"

namespace vandrel {
namespace {

// Converts a module given as bytes: an image is filled from them, converted in place by
// convert_loaded_image and copied out, together with the text a CapturedConsole gathered on the
// way. Both failure exits call report_failure before finish, because finish takes the reason and
// the failure JSON from what the console holds.
MemoryRun finish(const CapturedConsole& console, ExitStatus status) {
  MemoryRun run;
  run.status = status;
  run.console = console.out;
  run.warnings = console.warnings;
  if (!console.errors.empty()) run.reason = console.errors.front();
  if (status != ExitStatus::Success) run.check_json = check_json(status, console, nullptr);
  return run;
}

}  // namespace

MemoryRun convert_in_memory(std::span<const std::uint8_t> module, std::string_view orders_text,
                            std::string_view orders_name) {
  CapturedConsole console;
  console.print(kBanner);
  ModuleImage image;
  if (!ModuleImage::copy_of(module, &image)) {
    report_failure(Outcome::failure(ExitStatus::SystemError, "no memory for a module of " +
                                                                 std::to_string(module.size()) +
                                                                 " bytes"),
                   console);
    return finish(console, ExitStatus::SystemError);
  }
  console.print(kSourceLoaded);

  std::optional<OrdersListReader> reader;
  const OrdersOpener from_text = [orders_text](std::optional<OrdersListReader>* opened) {
    opened->emplace(OrdersListReader::from_text(orders_text));
    return Outcome::success();
  };
  ConvertedModule converted;
  if (const Outcome outcome = convert_loaded_image(image, orders_name, from_text, &reader, console, &converted);
      !outcome.ok()) {
    report_failure(outcome, console);
    return finish(console, outcome.status);
  }
  // The report is made before the two write lines are printed, so the console text in its JSON
  // stops after the conversion. If no report can be made, the JSON stays empty and the run still
  // succeeds.
  CheckReport report;
  std::string checked;
  if (make_check_report(module, image, converted, &report)) {
    checked = check_json(ExitStatus::Success, console, &report);
  }
  console.print(kWritingOutput);
  console.print(kOutputWritten);
  // finish makes JSON for failures only, so the success JSON saved above is put in afterwards.
  MemoryRun run = finish(console, ExitStatus::Success);
  run.check_json = std::move(checked);
  run.output.assign(image.all().begin(), image.all().end());
  return run;
}

}  // namespace vandrel
