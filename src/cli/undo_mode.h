// vandrel --undo RECEIPT FILE [OUTPUT]: puts back the source of a repair,
// byte for byte, from its output and its receipt.
#ifndef VANDREL_CLI_UNDO_MODE_H_
#define VANDREL_CLI_UNDO_MODE_H_

#include <span>
#include <string>

#include "cli/os/descriptor_console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// REQUIRES: 2 or 3 operands: RECEIPT FILE [OUTPUT]
// Reads the receipt and FILE, checks that FILE is the receipt's output (its
// SHA-256), and writes the source to OUTPUT (FILE itself when not given)
// with the safe write. Prints the banner and "Writting output file ...
// done" as a conversion does (on the error stream when OUTPUT is standard
// output). A receipt that cannot be opened ends with OrdersOpenFailed; one
// that is no receipt, and a FILE that is not its output, with
// OrdersInvalid, leaving every file as it was.
ExitStatus run_undo_mode(std::span<const std::string> operands, DescriptorConsole& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_UNDO_MODE_H_
