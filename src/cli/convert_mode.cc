// The conversion run: the run sequence over the named files, then the safe
// write of the output; the first failure ends it.
#include "cli/convert_mode.h"

#include "cli/file_inputs.h"
#include "cli/os/safe_write.h"
#include "pipeline/run_messages.h"

namespace vandrel {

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
  const std::string& source_path = args[0];
  const std::string& output_path = args[1];
  const std::string& orders_name = args[2];
  FileInputs inputs(source_path, orders_name, output_path);
  ConversionRun run;
  if (const Outcome converted = run_conversion(inputs, false, console, &run); !converted.ok()) {
    return converted.status;
  }
  if (const Outcome written = run.streamed ? inputs.finish_output(console)
                                           : write_output_image(output_path, *run.resources.image, console);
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
