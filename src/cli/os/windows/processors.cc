// The processors a run may use on Windows: those of the process's affinity
// mask (which a job object or "start /affinity" narrows), else, for a
// process whose threads span several processor groups, every active one.
#include "cli/os/batch_system.h"

#include <windows.h>

#include <algorithm>
#include <bit>

namespace vandrel {

unsigned usable_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
  }
  return std::max<unsigned>(1, GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

}  // namespace vandrel
