// A batch's backups on POSIX systems: linkat(2) where it can be, flushed
// with the group of its module (flush_group.cc); else the copy's
// attributes, and fsync of the file and of its folder.
#include "cli/os/batch_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/backup_steps.h"
#include "cli/os/posix/unique_fd.h"
#include "cli/os/walk_system.h"

namespace vandrel {
namespace {

Outcome not_flushed(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, "cannot flush " + what + " to the disk",
                        error);
}

// Flushes the open file `file` at `path`, then the folder that names it.
Outcome flush_with_folder(int file, const std::string& path) {
  if (fsync(file) != 0) return not_flushed(in_quotes(path), errno);
  UniqueFd folder(open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.held() || fsync(folder.get()) != 0) {
    return not_flushed("the folder of " + in_quotes(path), errno);
  }
  return Outcome::success();
}

// Errors of linkat(2) that only say that no link can be made there.
bool cannot_link_here(int error) {
  return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP;
}

}  // namespace

Outcome link_backup(const std::string& original, const std::string& backup,
                    const FileIdentity& read, bool* linked) {
  *linked = false;
  if (linkat(AT_FDCWD, original.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (cannot_link_here(errno)) return Outcome::success();
    return system_failure(ExitStatus::OutputCreateFailed,
                          "cannot make the backup " + in_quotes(backup), errno);
  }
  const std::optional<FileIdentity> linked_file = identity_of(backup);
  if (!linked_file || !linked_file->same_state(read)) {
    unlink(backup.c_str());
    return Outcome::failure(ExitStatus::SourceOpenFailed,
                            in_quotes(original) + " changed while it was converted");
  }
  *linked = true;
  return Outcome::success();
}

void drop_linked_backup(const std::string& original, const std::string& backup) {
  const std::optional<FileIdentity> module = identity_of(original);
  const std::optional<FileIdentity> copy = identity_of(backup);
  if (module && copy && module->same_file(*copy)) {
    unlink(backup.c_str());
  }
}

void give_original_attributes(int fd, const FileIdentity& original) {
  fchmod(fd, static_cast<mode_t>(original.mode));
  constexpr std::int64_t kNanoseconds = 1000000000;
  std::int64_t seconds = original.modified_ns / kNanoseconds;
  std::int64_t rest = original.modified_ns % kNanoseconds;
  if (rest < 0) {  // before 1970
    rest += kNanoseconds;
    --seconds;
  }
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(seconds), static_cast<long>(rest)}};
  futimens(fd, times);
}

Outcome settle_backup(const std::string& path, const FileIdentity& original) {
  UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.held()) return not_flushed(in_quotes(path), errno);
  give_original_attributes(file.get(), original);
  return flush_with_folder(file.get(), path);
}

}  // namespace vandrel
