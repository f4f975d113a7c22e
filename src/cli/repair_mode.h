// vandrel --repair [--json] [--receipt FILE] [--only KIND,...] [--also
// KIND,...] SOURCE OUTPUT: repairs a module where the music stays as
// libopenmpt plays it, writes the output with the safe write, and keeps a
// receipt of every change.
#ifndef VANDREL_CLI_REPAIR_MODE_H_
#define VANDREL_CLI_REPAIR_MODE_H_

#include "cli/command_line.h"
#include "cli/os/descriptor_console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// REQUIRES: line.mode is Repair, with two operands, SOURCE and OUTPUT
// Prints the run's lines as a conversion does (on the error stream when
// OUTPUT, the receipt or --json takes standard output; only one may), each
// repair made or left undone on the error stream, then writes the receipt
// (--receipt) and OUTPUT, and with --json prints the receipt on standard
// output. Returns a conversion's status; kinds that are none, and --also
// with a kind never made, are refused as the command line is.
ExitStatus run_repair_mode(const CommandLine& line, DescriptorConsole& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_REPAIR_MODE_H_
