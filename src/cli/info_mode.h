// vandrel --info [--json] [--health-only] MODULE...: describes modules, or
// the modules of folders, without converting or writing anything.
#ifndef VANDREL_CLI_INFO_MODE_H_
#define VANDREL_CLI_INFO_MODE_H_

#include <span>
#include <string>

#include "report/console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

struct InfoOptions {
  bool json = false;         // JSON Lines instead of text
  bool health_only = false;  // only the files with problems: health or failure
};

// Describes each module in turn, in text or as JSON Lines (one object per
// module, a line each). A folder stands for the files in it and below it
// that have module names (see files_of), in sorted order. A file that
// cannot be read or is refused gets its message and reason, and the others
// are still described. Returns Success when every file was described, else
// the status of the first that was not, whichever files are printed.
ExitStatus run_info_mode(std::span<const std::string> paths, InfoOptions options, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_INFO_MODE_H_
