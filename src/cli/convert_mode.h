// The command-line conversion: banner, argument check, loading,
// description, conversion and writing, ending in one exit status.
#ifndef VANDREL_CLI_CONVERT_MODE_H_
#define VANDREL_CLI_CONVERT_MODE_H_

#include <span>
#include <string>

#include "pipeline/console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// `args` are the command-line arguments after the program's name: source
// module, output module, conversion orders list. Messages go to `console`;
// the returned status is the process exit code.
ExitStatus run_converter(std::span<const std::string> args, Console& console);

// Ends a run whose command line cannot be used as a conversion would: the
// banner and the parameter-count failure on standard output, `reason` and a
// usage hint on the error stream. Returns InvalidParameterCount.
ExitStatus refuse_command_line(const std::string& reason, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_CONVERT_MODE_H_
