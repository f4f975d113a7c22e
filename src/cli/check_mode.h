// vandrel --check [--json] SOURCE [OUTPUT] ORDERS: everything a conversion
// does, in memory, except writing; then what it changed.
#ifndef VANDREL_CLI_CHECK_MODE_H_
#define VANDREL_CLI_CHECK_MODE_H_

#include <span>
#include <string>

#include "report/console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// REQUIRES: 2 or 3 operands: SOURCE ORDERS, or a conversion's SOURCE OUTPUT
//           ORDERS
// Prints what a conversion of SOURCE by the list ORDERS would print up to
// the write step, then the report; with `json`, one JSON object that holds
// both. With OUTPUT it also finds whether OUTPUT could be written (see
// probe_output_target) and, when not, prints what the conversion's write
// step would have printed instead of the report. Writes nothing. Returns
// the status the conversion would end with (if its write succeeded, when
// OUTPUT is not given).
ExitStatus run_check_mode(std::span<const std::string> operands, bool json, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_CHECK_MODE_H_
