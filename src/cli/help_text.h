// The text of "vandrel --help".
#ifndef VANDREL_CLI_HELP_TEXT_H_
#define VANDREL_CLI_HELP_TEXT_H_

#include <string_view>

namespace vandrel {

// Usage, the options, the orders list in brief and the exit statuses.
std::string_view help_text();

}  // namespace vandrel

#endif  // VANDREL_CLI_HELP_TEXT_H_
