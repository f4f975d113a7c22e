// The processors a run may use on POSIX systems: the affinity mask's count,
// else the count of processors online.
#include "cli/os/batch_system.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vandrel {

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace vandrel
