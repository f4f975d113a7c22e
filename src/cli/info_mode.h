// vandrel --info [--json] [--health-only] [--all-files] [--jobs N]
// MODULE...: describes modules, or the modules of folders, without
// converting or writing anything.
#ifndef VANDREL_CLI_INFO_MODE_H_
#define VANDREL_CLI_INFO_MODE_H_

#include <span>
#include <string>

#include "cli/command_line.h"
#include "pipeline/exit_status.h"
#include "report/console.h"

namespace vandrel {

struct InfoOptions {
  bool json = false;         // JSON Lines instead of text
  bool health_only = false;  // only the files with problems, and only those
};

// Describes each module, in text or as JSON Lines (one object per module,
// a line each), in the order of `paths`. A folder stands for the files in
// it and below it that have module names (see files_of), or every regular
// file with --all-files (among `given`, the mode's own options), in sorted
// order. --jobs N describes N files at once (the default: one per
// processor); the output is the same whatever N is. A file that cannot be
// read or is refused gets its message and reason, and the others are still
// described. With `health_only`, a file without problems is left out and
// one with problems is shown by its path and health lines alone. Returns
// Success when every file was described, else the status of the first
// that was not, whichever files are printed; a --jobs that cannot be used
// refuses the command line.
ExitStatus run_info_mode(std::span<const std::string> paths, std::span<const GivenOption> given,
                         InfoOptions options, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_INFO_MODE_H_
