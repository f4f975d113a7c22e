// A temporary file that a killed run recorded, removed on POSIX systems
// when it is still a regular file of the temporary pattern.
#include <sys/stat.h>
#include <unistd.h>

#include "cli/os/batch_system.h"
#include "cli/os/temporary_name.h"

namespace vandrel {

bool remove_recorded_temporary(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  if (!is_temporary_name(name)) return false;
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && unlink(path.c_str()) == 0;
}

}  // namespace vandrel
