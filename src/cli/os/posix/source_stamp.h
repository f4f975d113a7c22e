// What tells that a regular source file changed while it was read: its
// identity, size and times of change, taken before the first read and
// compared after every read, so that a run never succeeds with bytes of two
// versions of the file.
#ifndef VANDREL_CLI_OS_POSIX_SOURCE_STAMP_H_
#define VANDREL_CLI_OS_POSIX_SOURCE_STAMP_H_

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "pipeline/outcome.h"

namespace vandrel {

class SourceStamp {
 public:
  // What a stamp is taken from: the clock that stamps changes, read before
  // the file's status, and that status.
  struct Look {
    std::int64_t clock = 0;
    struct stat status = {};
  };

  // Reads the clock, then fstat(2) of `fd`, into *look. Returns whether
  // fstat succeeded (errno tells why not). The status decides whether the
  // file is stamped at all, so that one fstat serves both.
  static bool look_at(int fd, Look* look);

  // REQUIRES: `look` is look_at(fd) of the regular file `path` names, taken
  // with nothing read yet
  // Takes the stamp of `fd` from `look` into *stamp. A file changed so
  // recently that another change could leave its change time as it is
  // (within a tick of the clock that stamps changes, or within two seconds
  // where the file system keeps whole seconds) is waited for until that can
  // no longer happen. Fails with SystemError when, after such a wait, the
  // file cannot be looked at or has changed.
  static Outcome take(int fd, const std::string& path, const Look& look, SourceStamp* stamp);

  // The file's size when stamped.
  std::size_t size() const { return static_cast<std::size_t>(size_); }

  // REQUIRES: `fd` and `path` as given to take()
  // Fails with SystemError when `fd` no longer has this stamp: the file
  // changed since it was taken (it was written, truncated or grown, or its
  // attributes changed); the reason names it and, for a new size, both
  // sizes.
  Outcome check(int fd, const std::string& path) const;

 private:
  // A time as the file system gives it.
  struct Time {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const Time&) const = default;
  };

  static SourceStamp of(const struct stat& status);
  bool operator==(const SourceStamp&) const = default;

  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::int64_t size_ = 0;
  Time modified_;
  Time changed_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_SOURCE_STAMP_H_
