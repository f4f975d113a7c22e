// The conversion run: the run sequence over the named files, then the safe
// write of the output; the first failure ends it.
#include "cli/convert_mode.h"

#include "cli/file_inputs.h"
#include "cli/help_text.h"
#include "cli/os/safe_write.h"
#include "cli/os/standard_output.h"
#include "pipeline/run_messages.h"
#include "report/run_text.h"

namespace vandrel {

ExitStatus refuse_command_line(const std::string& reason, CommandLine::Mode mode,
                               Console& console) {
  console.print(kBanner);
  console.print(failure_message(ExitStatus::InvalidParameterCount));
  return refuse_usage(reason, mode, console);
}

ExitStatus refuse_usage(const std::string& reason, CommandLine::Mode mode, Console& console) {
  console.error(reason);
  console.hint("Usage: " + std::string(synopsis(mode)));
  console.hint("Try 'vandrel --help' for more information.");
  return ExitStatus::InvalidParameterCount;
}

ExitStatus run_converter(std::span<const std::string> args, DescriptorConsole& console) {
  if (args.size() != 3) {
    return refuse_command_line(
        "expected 3 arguments (SOURCE OUTPUT ORDERS), got " + std::to_string(args.size()),
        CommandLine::Mode::Convert, console);
  }
  const std::string& source_path = args[0];
  const std::string& output_path = args[1];
  const std::string& orders_name = args[2];
  // Decided before the banner, so that every line of the run goes to the
  // same stream.
  const bool module_to_standard_output = names_standard_output(output_path);
  if (module_to_standard_output) console.print_to_error_stream();
  FileInputs inputs(source_path, orders_name, &output_path, output_path, module_to_standard_output);
  announce_terminal_source(source_path, console);
  ConversionRun run;
  const Outcome converted = run_conversion(inputs, false, &run);
  print_run(run.report, {source_path, orders_name, output_path}, console);
  if (!converted.ok()) return converted.status;
  // The run's lines did not reach standard output: nothing is written.
  if (!console.output_failure().empty()) return ExitStatus::OutputCreateFailed;
  console.print(kWritingOutput);
  if (const Outcome written =
          run.streamed ? inputs.finish_output()
                       : write_output(output_path, std::as_bytes(run.resources.image->all()),
                                      module_to_standard_output);
      !written.ok()) {
    release_resources(run.resources);
    report_failure(written, console);
    return written.status;
  }
  release_resources(run.resources);
  console.print(kOutputWritten);
  return ExitStatus::Success;
}

}  // namespace vandrel
