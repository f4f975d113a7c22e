// Standard output recognised on Windows by its volume and file index, or as
// the console, and whether a module may go there.
#include "cli/os/standard_output.h"

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/windows/output_target.h"
#include "cli/os/windows/wide_path.h"

namespace vandrel {

bool names_standard_output(const std::string& path) {
  if (path == kStandardStreamName) return true;
  const UniqueHandle file(CreateFileW(wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.held() && is_standard_output(file.get());
}

// Whether standard output was opened for writing cannot be asked of its
// handle: a handle that refuses writes fails the write itself, status 6.
Outcome standard_output_takes_module() {
  const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE) {
    return system_failure(ExitStatus::OutputCreateFailed, "cannot write standard output", EBADF);
  }
  DWORD mode = 0;
  if (GetConsoleMode(standard, &mode)) {
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "standard output is a terminal: not writing a module there "
                            "(redirect it to a file or a pipe)");
  }
  return Outcome::success();
}

}  // namespace vandrel
