// Writing a whole buffer to a descriptor, going on after interruptions and
// partial writes.
#ifndef VANDREL_CLI_OS_POSIX_WRITE_ALL_H_
#define VANDREL_CLI_OS_POSIX_WRITE_ALL_H_

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <span>

namespace vandrel {

// Writes all of `bytes`; false with errno set when a write fails.
inline bool write_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;  // a device that takes no more
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_WRITE_ALL_H_
