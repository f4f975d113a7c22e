// Leftover temporaries on POSIX systems: a scan of one directory for names
// of the temporary pattern.
#include "cli/os/batch_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/os/temporary_name.h"

namespace vandrel {

int remove_leftover_temporaries(const std::string& directory) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return 0;
  const int folder = dirfd(listing);
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    if (!is_temporary_name(entry->d_name)) continue;
    struct stat status;
    if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && unlinkat(folder, entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  closedir(listing);
  return removed;
}

}  // namespace vandrel
