// The whole run: banner, argument check, loading, description, conversion
// and writing, ending in one exit status.
#ifndef VANDREL_DRIVER_RUN_CONVERTER_H_
#define VANDREL_DRIVER_RUN_CONVERTER_H_

#include <ostream>
#include <span>
#include <string>

#include "driver/exit_status.h"

namespace vandrel {

// `args` are the command-line arguments after the program's name: source
// module, output module, conversion orders list. Every message goes to
// `out`; the returned status is the process exit code.
ExitStatus run_converter(std::span<const std::string> args, std::ostream& out);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_RUN_CONVERTER_H_
