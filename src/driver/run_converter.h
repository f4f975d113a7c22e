// The whole command-line conversion: banner, argument check, loading,
// description, conversion and writing, ending in one exit status.
#ifndef VANDREL_DRIVER_RUN_CONVERTER_H_
#define VANDREL_DRIVER_RUN_CONVERTER_H_

#include <span>
#include <string>

#include "driver/console.h"
#include "driver/exit_status.h"

namespace vandrel {

// `args` are the command-line arguments after the program's name: source
// module, output module, conversion orders list. Messages go to `console`;
// the returned status is the process exit code.
ExitStatus run_converter(std::span<const std::string> args, Console& console);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_RUN_CONVERTER_H_
