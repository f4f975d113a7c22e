// The command line: options anywhere before "--", as GNU programs take
// them, and the operands of the chosen mode.
#ifndef VANDREL_CLI_COMMAND_LINE_H_
#define VANDREL_CLI_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/os/descriptor_console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// An option that only some modes take, as it was given: its name ("--jobs",
// whatever spelling chose it) and its value ("" for one without).
struct GivenOption {
  std::string name;
  std::string value;
};

struct CommandLine {
  // BatchRepair: --batch and --repair together, a collection repaired.
  enum class Mode { Convert, Help, Version, Info, Check, Batch, Repair, Undo, BatchRepair };
  Mode mode = Mode::Convert;
  bool quiet = false;        // no warnings
  bool json = false;         // --info, --check and --repair print one JSON document
  bool health_only = false;  // --info leaves out the modules without problems
  // The other options of the mode, in the order given, for the mode to
  // read (the batch's target, say).
  std::vector<GivenOption> mode_options;
  // --repair (and --batch --repair): where its receipt goes, and the kinds
  // named by --only and --also (their comma-separated lists, one name each),
  // taken out of mode_options.
  std::optional<std::string> receipt;
  std::vector<std::string> only, also;
  std::vector<std::string> operands;
  // Set when the options cannot be used: what is wrong with them.
  std::string problem;
};

// Every argument that begins with "--", or is "-h" or "-q", is an option,
// wherever it stands, until "--", after which every argument is an operand;
// so a file named "--odd.mod" can be given after "--". Any other argument
// ("-" among them) is an operand. An option that takes a value takes the
// next argument, whatever it is, or the text after "=" ("--jobs=4"). One
// option chooses the mode; each other one belongs to the modes that take
// it, and is refused in the others.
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
