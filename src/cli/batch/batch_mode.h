// vandrel --batch: a whole collection converted by one list in one process,
// with several modules at once, a journal to take a stopped run up again,
// progress on a terminal, a summary and a report.
#ifndef VANDREL_CLI_BATCH_BATCH_MODE_H_
#define VANDREL_CLI_BATCH_BATCH_MODE_H_

#include <span>
#include <string>

#include "cli/command_line.h"
#include "cli/os/descriptor_console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// `operands` are ORDERS and the PATHs, `options` the batch's own options;
// `quiet` is set by --quiet. Where the system gives a batch no support (batch_available),
// refuses the command line as a conversion would, before anything else.
// Reads and checks the list, finds the modules and where they
// go, and refuses on the error stream, before any module is touched, what
// cannot be used. Then converts the modules (see convert_module), shows
// progress when the error stream is a terminal, and prints the summary.
// Returns Success when every module was converted or done before, else the
// status of the first refused module. A run stopped by SIGINT, SIGTERM or
// SIGHUP starts no new module, finishes the running ones, prints its
// summary and report, and ends by that signal.
ExitStatus run_batch_mode(std::span<const std::string> operands,
                          std::span<const GivenOption> options, bool quiet,
                          DescriptorConsole& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_MODE_H_
