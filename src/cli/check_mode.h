// vandrel --check [--json] SOURCE ORDERS: everything a conversion does, in
// memory, except writing; then what it changed.
#ifndef VANDREL_CLI_CHECK_MODE_H_
#define VANDREL_CLI_CHECK_MODE_H_

#include <string>

#include "pipeline/console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// Prints what a conversion of `source_path` by the list `orders_name` would
// print up to the write step, then the report; with `json`, one JSON object
// that holds both. Returns the status the conversion would end with if the
// write succeeded.
ExitStatus run_check_mode(const std::string& source_path, const std::string& orders_name,
                          bool json, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_CHECK_MODE_H_
