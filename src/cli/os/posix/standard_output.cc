// Standard output recognised by its device and inode, and whether a module
// may go there.
#include "cli/os/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/standard_output_file.h"
#include "cli/os/standard_descriptors.h"

namespace vandrel {

bool is_standard_output(const struct stat& status) {
  struct stat standard;
  return fstat(STDOUT_FILENO, &standard) == 0 && standard.st_dev == status.st_dev &&
         standard.st_ino == status.st_ino;
}

bool names_standard_output(const std::string& path) {
  if (path == kStandardStreamName) return true;
  struct stat status;
  return stat(path.c_str(), &status) == 0 && is_standard_output(status);
}

Outcome standard_output_takes_module() {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (standard_output_was_closed()) {
    return system_failure(ExitStatus::OutputCreateFailed, "cannot write standard output", EBADF);
  }
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    return system_failure(ExitStatus::OutputCreateFailed, "cannot write standard output",
                          flags < 0 ? errno : EBADF);
  }
  if (isatty(STDOUT_FILENO)) {
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "standard output is a terminal: not writing a module there "
                            "(redirect it to a file or a pipe)");
  }
  return Outcome::success();
}

}  // namespace vandrel
