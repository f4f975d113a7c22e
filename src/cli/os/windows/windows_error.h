// The words for a failed Windows call in a reason: the C library's, as on
// every other system, where they say the same; else Windows' own.
#ifndef VANDREL_CLI_OS_WINDOWS_WINDOWS_ERROR_H_
#define VANDREL_CLI_OS_WINDOWS_WINDOWS_ERROR_H_

#include <windows.h>

#include <string>

#include "pipeline/outcome.h"

namespace vandrel {

// The words for `error` (from GetLastError()): for a missing file or
// folder, a refused access, a full disk, no memory, a closed pipe and a
// name that exists, strerror()'s ("No such file or directory", "Permission
// denied", ...), so that reasons read alike on every system; for any other
// error, the system's message without its closing full stop.
std::string windows_error_words(DWORD error);

// A failure whose reason is `what`, a colon and the words for `error`.
Outcome windows_failure(ExitStatus status, const std::string& what, DWORD error);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_WINDOWS_ERROR_H_
