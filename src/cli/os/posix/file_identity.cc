// A file's identity on POSIX systems, from stat(2): its device and inode.
#include "cli/os/batch_system.h"

#include <sys/stat.h>

namespace vandrel {

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = static_cast<std::uint64_t>(status.st_size);
  identity.modified_ns =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  identity.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
  return identity;
}

}  // namespace vandrel
