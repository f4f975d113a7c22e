// What tells one state of a file from another without reading it: the file
// system's device and inode numbers, the size and the modification time.
#ifndef VANDREL_CLI_OS_POSIX_FILE_IDENTITY_H_
#define VANDREL_CLI_OS_POSIX_FILE_IDENTITY_H_

#include <cstdint>
#include <optional>
#include <string>

namespace vandrel {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch
  std::uint32_t mode = 0;        // permission bits; not part of the identity

  // The same file, unchanged as far as its size and time tell.
  bool same_state(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified_ns == other.modified_ns;
  }
};

// The identity of the file `path` leads to (links followed); nullopt when
// there is none or it cannot be asked for.
std::optional<FileIdentity> identity_of(const std::string& path);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_FILE_IDENTITY_H_
