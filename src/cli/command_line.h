// The command line: leading options, then the operands of the chosen mode.
#ifndef VANDREL_CLI_COMMAND_LINE_H_
#define VANDREL_CLI_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/os/descriptor_console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

struct CommandLine {
  enum class Mode { Convert, Help, Version, Info, Check, Batch, Repair, Undo };
  Mode mode = Mode::Convert;
  bool quiet = false;        // no warnings
  bool json = false;         // --info, --check and --repair print one JSON document
  bool health_only = false;  // --info leaves out the modules without problems
  // --repair: where its receipt goes, and the kinds named by --only and
  // --also (their comma-separated lists, one name each).
  std::optional<std::string> receipt;
  std::vector<std::string> only, also;
  std::vector<std::string> operands;
  // Set when the options cannot be used: what is wrong with them.
  std::string problem;
};

// Options come first: an argument that begins with "--", or is "-h" or
// "-q", is an option until the first other argument or "--", which ends
// them; so a file named "--odd.mod" can be given after "--". Everything
// after the options is an operand, whatever it looks like ("-" among them).
// "--batch" ends them too: the words after it are the batch's operands,
// which it reads itself. "--receipt", "--only" and "--also" take the
// argument after them as their value.
CommandLine parse_command_line(std::span<const std::string> args);

// The whole program: parses `args` (the arguments after the program's name)
// and runs the mode they ask for. A conversion prints exactly what it always
// has on standard output, or on the error stream when its output is
// standard output; help and version go to standard output, with status 0.
ExitStatus run_command_line(std::span<const std::string> args, DescriptorConsole& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_COMMAND_LINE_H_
