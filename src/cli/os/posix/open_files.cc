// How many files a run may have open on POSIX systems: RLIMIT_NOFILE, its
// soft limit raised to the hard one, as a program that needs many files is
// expected to do itself.
#include "cli/os/batch_system.h"

#include <sys/resource.h>

namespace vandrel {

std::size_t open_files_allowed() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur != limit.rlim_max) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(1) << 20
                                         : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace vandrel
