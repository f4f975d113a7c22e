// Locks in the state folder on POSIX systems: an advisory lock (flock) on
// an open file, which the system drops when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"

namespace vandrel {

Outcome StateLock::take(const std::string& path, std::optional<StateLock>* lock, bool* busy) {
  *busy = false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    return system_failure(ExitStatus::OutputCreateFailed, "cannot open the lock " + in_quotes(path),
                          errno);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      *busy = true;
      return Outcome::success();
    }
    return system_failure(ExitStatus::OutputCreateFailed, "cannot lock " + in_quotes(path), error);
  }
  lock->emplace(StateLock(fd));
  return Outcome::success();
}

StateLock::StateLock(StateLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

StateLock::~StateLock() {
  if (handle_ >= 0) close(handle_);
}

}  // namespace vandrel
