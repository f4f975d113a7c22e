// Wording shared by the reasons of failed file operations: the file as the
// user gave it, in quotes, and the operating system's words for the error.
#ifndef VANDREL_CLI_OS_FAILURE_REASON_H_
#define VANDREL_CLI_OS_FAILURE_REASON_H_

#include <cstring>
#include <string>
#include <string_view>

#include "pipeline/outcome.h"

namespace vandrel {

inline std::string in_quotes(std::string_view path) { return "'" + std::string(path) + "'"; }

// A failure whose reason is `what`, a colon and strerror(error).
inline Outcome system_failure(ExitStatus status, const std::string& what, int error) {
  return Outcome::failure(status, what + ": " + std::strerror(error));
}

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_FAILURE_REASON_H_
