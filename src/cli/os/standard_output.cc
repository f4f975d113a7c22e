// Standard output recognised by its device and inode.
#include "cli/os/standard_output.h"

#include <unistd.h>

namespace vandrel {

// Device and inode are compared together, since an inode number is unique only within its device.
// With descriptor 1 closed, fstat fails and nothing matches.
bool is_standard_output(const struct stat& status) {
  struct stat standard;
  return fstat(STDOUT_FILENO, &standard) == 0 && standard.st_dev == status.st_dev &&
         standard.st_ino == status.st_ino;
}

bool names_standard_output(const std::string& path) {
  if (path == kStandardStreamName) return true;
  // stat follows symbolic links, so a link to descriptor 1's file matches too; a path with nothing
  // there yet gives false.
  struct stat status;
  return stat(path.c_str(), &status) == 0 && is_standard_output(status);
}

}  // namespace vandrel
