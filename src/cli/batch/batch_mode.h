// vandrel --batch: a whole collection converted by one list (or with
// --repair, repaired) in one process, with several modules at once, a
// journal to take a stopped run up again, progress on a terminal, a summary
// and a report.
#ifndef VANDREL_CLI_BATCH_BATCH_MODE_H_
#define VANDREL_CLI_BATCH_BATCH_MODE_H_

#include "cli/command_line.h"
#include "cli/os/descriptor_console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// REQUIRES: line.mode is Batch or BatchRepair
// The line's operands are ORDERS and the PATHs (a batch repair's: the
// PATHs alone), its mode options the batch's own; a batch repair's kinds
// are line.only and line.also, which are refused as --repair refuses them.
// Where the system gives a batch no support (batch_available), refuses the
// command line as a conversion would, before anything else.
// Reads and checks the list, finds the modules and where they
// go, and refuses on the error stream, before any module is touched, what
// cannot be used. Then converts (or repairs) the modules (see
// convert_module), shows progress when the error stream is a terminal, and
// prints the summary.
// Returns Success when every module was converted or done before, else the
// status of the first refused module. A run stopped by SIGINT, SIGTERM or
// SIGHUP starts no new module, finishes the running ones, prints its
// summary and report, and ends by that signal.
ExitStatus run_batch_mode(const CommandLine& line, DescriptorConsole& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_MODE_H_
