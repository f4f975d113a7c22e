// The command-line conversion: banner, argument check, loading,
// description, conversion and writing, ending in one exit status.
#ifndef VANDREL_CLI_CONVERT_MODE_H_
#define VANDREL_CLI_CONVERT_MODE_H_

#include <span>
#include <string>

#include "cli/command_line.h"
#include "cli/os/descriptor_console.h"
#include "report/console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// `args` are the command-line arguments after the program's name: source
// module, output module, conversion orders list. Messages go to `console`,
// whose standard-output lines move to the error stream from the banner on
// when the output is standard output (see names_standard_output), so that
// the module arrives there alone; the returned status is the process exit
// code.
ExitStatus run_converter(std::span<const std::string> args, DescriptorConsole& console);

// Ends a run whose command line cannot be used as a conversion would: the
// banner and the parameter-count failure on standard output, then as
// refuse_usage. Returns InvalidParameterCount.
ExitStatus refuse_command_line(const std::string& reason, CommandLine::Mode mode, Console& console);

// Ends a run whose arguments cannot be used, with nothing on standard
// output (a batch keeps it for its summary): `reason` and the usage of
// `mode` on the error stream. Returns InvalidParameterCount.
ExitStatus refuse_usage(const std::string& reason, CommandLine::Mode mode, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_CONVERT_MODE_H_
