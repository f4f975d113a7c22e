// The text of "vandrel --help" and the usage line of each mode.
#ifndef VANDREL_CLI_HELP_TEXT_H_
#define VANDREL_CLI_HELP_TEXT_H_

#include <string>
#include <string_view>

#include "cli/command_line.h"

namespace vandrel {

// How `mode` is called, "vandrel ..." (help and version show the
// conversion's, the mode a plain command line asks for).
std::string_view synopsis(CommandLine::Mode mode);

// Usage, the options, the orders list in brief and the exit statuses.
std::string help_text();

}  // namespace vandrel

#endif  // VANDREL_CLI_HELP_TEXT_H_
