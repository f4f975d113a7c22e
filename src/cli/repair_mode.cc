// The repair run over the named files: the source loaded whole, the run
// sequence, the repairs' lines, then the receipt and the output, each by
// the safe write; the receipt first, so that an output in place is never
// written without it.
#include "cli/repair_mode.h"

#include <span>

#include "cli/convert_mode.h"
#include "cli/os/console_streams.h"
#include "cli/os/safe_write.h"
#include "cli/os/source_file.h"
#include "cli/os/standard_output.h"
#include "report/repair_run.h"
#include "pipeline/run_messages.h"
#include "report/repair_text.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

std::span<const std::byte> text_bytes(const std::string& text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

}  // namespace

ExitStatus run_repair_mode(const CommandLine& line, DescriptorConsole& console) {
  RepairRequest request;
  if (std::string problem; !add_repair_kinds(line.only, false, &request.only, &problem) ||
                           !add_repair_kinds(line.also, true, &request.also, &problem)) {
    return refuse_command_line(problem, CommandLine::Mode::Repair, console);
  }
  const std::string& source_path = line.operands[0];
  const std::string& output_path = line.operands[1];
  if (line.receipt && (*line.receipt == source_path || *line.receipt == output_path)) {
    return refuse_command_line("--receipt names " +
                                   std::string(*line.receipt == source_path ? "SOURCE" : "OUTPUT") +
                                   ", which it would take the place of",
                               CommandLine::Mode::Repair, console);
  }
  const bool module_out = names_standard_output(output_path);
  const bool receipt_out = line.receipt && names_standard_output(*line.receipt);
  if (int{module_out} + int{receipt_out} + int{line.json} > 1) {
    return refuse_command_line("only one of OUTPUT, --receipt and --json can use standard output",
                               CommandLine::Mode::Repair, console);
  }
  // Decided before the banner, so that every line of the run goes to the
  // same stream.
  if (module_out || receipt_out || line.json) console.print_to_error_stream();
  const RunNames names{source_path, {}};
  RepairRun run;
  std::optional<ModuleImage> image;
  if (const Outcome loaded = load_source_image(source_path, &image); !loaded.ok()) {
    run.report.outcome = loaded;
    print_run(run.report, names, console);
    return loaded.status;
  }
  const Outcome repaired = run_repair(*image, source_path, request, &run);
  print_run(run.report, names, console);
  if (!repaired.ok()) return repaired.status;
  image.reset();
  print_repair_notes(run.result->notes, console);
  console.print(kWritingOutput);
  if (line.receipt) {
    if (const Outcome written =
            write_output(*line.receipt, text_bytes(run.receipt + "\n"), receipt_out);
        !written.ok()) {
      report_failure(written, console);
      return written.status;
    }
  }
  if (const Outcome written =
          write_output(output_path, std::as_bytes(std::span(run.result->output)), module_out);
      !written.ok()) {
    report_failure(written, console);
    return written.status;
  }
  console.print(kOutputWritten);
  if (line.json) write_console_stream(ConsoleStream::Output, run.receipt + "\n");
  return ExitStatus::Success;
}

}  // namespace vandrel
