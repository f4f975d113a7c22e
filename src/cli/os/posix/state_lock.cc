// Locks in the state folder on POSIX systems: an advisory lock (flock) on
// an open file, which the system drops when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"
#include "cli/os/posix/unique_fd.h"

namespace vandrel {

struct StateLock::SystemLock {
  UniqueFd fd;
};

Outcome StateLock::take(const std::string& path, std::optional<StateLock>* lock, bool* busy) {
  *busy = false;
  auto held = std::make_unique<SystemLock>();
  held->fd =
      UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
  if (!held->fd.held()) {
    return system_failure(ExitStatus::OutputCreateFailed, "cannot open the lock " + in_quotes(path),
                          errno);
  }
  if (flock(held->fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      *busy = true;
      return Outcome::success();
    }
    return system_failure(ExitStatus::OutputCreateFailed, "cannot lock " + in_quotes(path), errno);
  }
  lock->emplace(StateLock(std::move(held)));
  return Outcome::success();
}

StateLock::StateLock(std::unique_ptr<SystemLock> held) : held_(std::move(held)) {}

StateLock::StateLock(StateLock&& other) noexcept = default;

StateLock::~StateLock() = default;

}  // namespace vandrel
