// The command line: leading options, then the operands of the chosen mode.
#ifndef VANDREL_CLI_COMMAND_LINE_H_
#define VANDREL_CLI_COMMAND_LINE_H_

#include <span>
#include <string>
#include <vector>

#include "cli/os/descriptor_console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

struct CommandLine {
  enum class Mode { Convert, Help, Version, Info, Check, Batch };
  Mode mode = Mode::Convert;
  bool quiet = false;        // no warnings
  bool json = false;         // --info and --check print one JSON document
  bool health_only = false;  // --info leaves out the modules without problems
  std::vector<std::string> operands;
  // Set when the options cannot be used: what is wrong with them.
  std::string problem;
};

// Options come first: an argument that begins with "--", or is "-h" or
// "-q", is an option until the first other argument or "--", which ends
// them; so a file named "--odd.mod" can be given after "--". Everything
// after the options is an operand, whatever it looks like ("-" among them).
// "--batch" ends them too: the words after it are the batch's operands,
// which it reads itself.
CommandLine parse_command_line(std::span<const std::string> args);

// The whole program: parses `args` (the arguments after the program's name)
// and runs the mode they ask for. A conversion prints exactly what it always
// has on standard output, or on the error stream when its output is
// standard output; help and version go to standard output, with status 0.
ExitStatus run_command_line(std::span<const std::string> args, DescriptorConsole& console);

// REQUIRES: the run is over
// Closes standard output and gives the run's exit status, unless a write to
// standard output failed: that is said on the error stream ("standard
// output: No space left on device"), and a run that had succeeded ends with
// OutputCreateFailed instead.
ExitStatus finish_standard_output(ExitStatus status, DescriptorConsole& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_COMMAND_LINE_H_
