// The backup's attributes, then fsync of the file and of its directory.
#include "cli/os/backup_settle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/unique_fd.h"

namespace vandrel {
namespace {

// Gives a finished backup copy its original's mode and time, then puts it on the disk.
// settle_backup() works through one descriptor, attributes first, so that the file's fsync covers
// them too, and then flushes the directory, without which the new name could be lost in a crash.
Outcome not_flushed(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, "cannot flush " + what + " to the disk",
                        error);
}

// Works on the text alone: "a/b" gives "a", "/b" gives "/", and "b" gives the current directory.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Outcome settle_backup(const std::string& path, const FileIdentity& original) {
  UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.held()) return not_flushed(in_quotes(path), errno);
  fchmod(file.get(), static_cast<mode_t>(original.mode));
  constexpr std::int64_t kNanoseconds = 1000000000;
  std::int64_t seconds = original.modified_ns / kNanoseconds;
  std::int64_t rest = original.modified_ns % kNanoseconds;
  // Division rounds toward zero, but a timespec needs nanoseconds from 0 to 999999999: -1 ns
  // becomes -1 s plus 999999999 ns.
  if (rest < 0) {  // before 1970
    rest += kNanoseconds;
    --seconds;
  }
  // The access time is left as it is.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(seconds), static_cast<long>(rest)}};
  futimens(file.get(), times);
  if (fsync(file.get()) != 0) return not_flushed(in_quotes(path), errno);
  const std::string directory = directory_of(path);
  UniqueFd folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.held() || fsync(folder.get()) != 0) {
    return not_flushed("the folder of " + in_quotes(path), errno);
  }
  return Outcome::success();
}

}  // namespace vandrel
