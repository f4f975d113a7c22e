// The snapshot, by a walk with lstat.
#include "tree_snapshot.h"

#include <sys/stat.h>

#include "scratch_dir.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

void add_entries(const fs::path& root, const fs::path& directory,
                 std::map<std::string, std::string>* entries) {
  // A folder the test may not read shows as it is, without its entries.
  std::error_code unreadable;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, unreadable)) {
    struct stat status;
    // lstat describes a link itself, so a link to a folder is not a directory below and the
    // recursion cannot run in circles.
    lstat(entry.path().c_str(), &status);
    std::string state = std::to_string(status.st_mode) + ":" + std::to_string(status.st_uid) + ":" +
                        std::to_string(status.st_gid) + ":";
    // Only links and regular files add content. Other kinds end at the last colon and are never
    // opened, so a named pipe cannot block the walk.
    if (S_ISLNK(status.st_mode)) {
      state += fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(status.st_mode)) {
      const tools::Bytes bytes = read_file(entry.path());
      state += std::string(bytes.begin(), bytes.end());
    }
    (*entries)[entry.path().lexically_relative(root).string()] = state;
    if (S_ISDIR(status.st_mode)) add_entries(root, entry.path(), entries);
  }
}

}  // namespace

std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  // The root's own mode and owner are not recorded, only what lies below it.
  add_entries(root, root, &entries);
  return entries;
}

}  // namespace vandrel::testing
