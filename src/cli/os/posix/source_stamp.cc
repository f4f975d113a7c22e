// A source's stamp from fstat(2), and the wait that makes its change time
// tell every later change.
#include "cli/os/posix/source_stamp.h"

#include <time.h>

#include <cerrno>

#include "cli/os/failure_reason.h"

namespace vandrel {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

std::int64_t nanoseconds_of(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// The clock the kernel stamps changes of files by: the real time as of the
// last tick.
std::int64_t stamping_clock_now() {
  timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return nanoseconds_of(now);
}

// How far apart two changes must be to get different change times: a
// change time without nanoseconds comes from a file system that keeps
// whole seconds (two, some of them); others keep what the clock gives, one
// value a tick.
std::int64_t stamp_granularity(const timespec& changed) {
  if (changed.tv_nsec == 0) return 2 * kNanosecondsPerSecond;
  timespec tick = {0, kNanosecondsPerSecond / 100};  // kept where the clock has no tick to tell
  clock_getres(CLOCK_REALTIME_COARSE, &tick);
  return nanoseconds_of(tick);
}

Outcome cannot_look_at(const std::string& path, int error) {
  return system_failure(ExitStatus::SystemError, "cannot read " + in_quotes(path), error);
}

}  // namespace

SourceStamp SourceStamp::of(const struct stat& status) {
  SourceStamp stamp;
  stamp.device_ = static_cast<std::uint64_t>(status.st_dev);
  stamp.inode_ = static_cast<std::uint64_t>(status.st_ino);
  stamp.size_ = static_cast<std::int64_t>(status.st_size);
  stamp.modified_ = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  stamp.changed_ = {status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
  return stamp;
}

bool SourceStamp::look_at(int fd, Look* look) {
  // Read before the file's times: a change after that look is stamped no
  // earlier than this.
  look->clock = stamping_clock_now();
  return fstat(fd, &look->status) == 0;
}

Outcome SourceStamp::take(int fd, const std::string& path, const Look& look, SourceStamp* stamp) {
  const std::int64_t now = look.clock;
  const struct stat& status = look.status;
  *stamp = of(status);
  const std::int64_t granularity = stamp_granularity(status.st_ctim);
  const std::int64_t distinct_from = nanoseconds_of(status.st_ctim) + granularity;
  // A change time far ahead of the clock (which was set back since) is not
  // waited for.
  if (now >= distinct_from || distinct_from - now > 2 * granularity) return Outcome::success();
  for (std::int64_t left = distinct_from - now; left > 0;
       left = distinct_from - stamping_clock_now()) {
    const timespec pause = {static_cast<time_t>(left / kNanosecondsPerSecond),
                            static_cast<long>(left % kNanosecondsPerSecond)};
    nanosleep(&pause, nullptr);
  }
  return stamp->check(fd, path);
}

Outcome SourceStamp::check(int fd, const std::string& path) const {
  struct stat status;
  if (fstat(fd, &status) != 0) return cannot_look_at(path, errno);
  const SourceStamp now = of(status);
  if (now.size_ != size_) {
    return Outcome::failure(ExitStatus::SystemError,
                            in_quotes(path) +
                                " changed size while it was read: " + std::to_string(size_) +
                                " bytes when opened, " + std::to_string(now.size_) + " now");
  }
  if (now != *this) {
    return Outcome::failure(ExitStatus::SystemError,
                            in_quotes(path) + " changed while it was read");
  }
  return Outcome::success();
}

}  // namespace vandrel
