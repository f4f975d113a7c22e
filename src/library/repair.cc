// vandrel::repair and vandrel::undo: the repair's run sequence over bytes in
// memory, with the same steps, lines and receipt as the command line, and
// undoing by a receipt held as text.
#include <new>

#include "library/status.h"
#include "report/repair_run.h"
#include "pipeline/run_messages.h"
#include "repair/receipt_undo.h"
#include "report/escaped_text.h"
#include "report/repair_text.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

// Repairs a module held in memory, and undoes a repair by its receipt, handing back text and bytes
// where a command would print and write files. A repair turns the option lists into a request,
// copies the module, runs, then gathers the captured lines, output and receipt; a step that fails
// returns early with its status and reason. Undoing reads the receipt first and applies it to the
// file only if it could be read.
Repair repair_or_throw(std::span<const std::uint8_t> module, const RepairOptions& options) {
  Repair result;
  RepairRequest request;
  // The || stops at the first list that fails, so with both lists bad the problem reported is that
  // of `only`.
  if (std::string problem; !add_repair_kinds(options.only, false, &request.only, &problem) ||
                           !add_repair_kinds(options.also, true, &request.also, &problem)) {
    result.status = Status::kOptionsInvalid;
    result.reason = escaped_text(problem);
    return result;
  }
  ModuleImage image;
  if (!ModuleImage::copy_of(module, &image)) {
    result.status = Status::kNoMemory;
    result.reason = "no memory for a module of " + std::to_string(module.size()) + " bytes";
    return result;
  }
  RepairRun run;
  const Outcome repaired = run_repair(image, {}, request, &run);
  CapturedConsole console;
  // Printed before the outcome is looked at, so a failed run still hands back the lines of its
  // report.
  print_run(run.report, {}, console);
  result.status = library_status(repaired.status);
  if (!repaired.ok()) {
    result.console = console.out;
    result.reason = escaped_text(repaired.reason);
    return result;
  }
  // run.result is dereferenced only from here on, after the outcome is known to be a success.
  print_repair_notes(run.result->notes, console);
  console.print(kWritingOutput);
  console.print(kOutputWritten);
  result.console = std::move(console.out);
  // Lines captured as errors become the notes; they are not part of the console text.
  for (const std::string& note : console.errors) result.notes.push_back(escaped_text(note));
  result.output = std::move(run.result->output);
  result.receipt = std::move(run.receipt);
  return result;
}

Undo undo_or_throw(std::string_view receipt_text, std::span<const std::uint8_t> file) {
  Undo result;
  Receipt receipt;
  std::string problem;
  if (!read_receipt(receipt_text, &receipt, &problem)) {
    result.status = Status::kOrdersInvalid;
    result.reason = "the receipt: " + problem;
  } else if (!undo_repair(receipt, file, &result.output, &problem)) {
    result.status = Status::kOrdersInvalid;
    result.reason = "the file is not undone by the receipt: " + problem;
  }
  // One escaping serves both failures, whose reasons are put together unescaped above.
  result.reason = escaped_text(result.reason);
  return result;
}

}  // namespace

Repair repair(std::span<const std::uint8_t> module, const RepairOptions& options) {
  try {
    return repair_or_throw(module, options);
  } catch (const std::bad_alloc&) {
    Repair failed;
    failed.status = Status::kNoMemory;
    return failed;
  }
}

Undo undo(std::string_view receipt, std::span<const std::uint8_t> file) {
  try {
    return undo_or_throw(receipt, file);
  } catch (const std::bad_alloc&) {
    Undo failed;
    failed.status = Status::kNoMemory;
    return failed;
  }
}

}  // namespace vandrel
