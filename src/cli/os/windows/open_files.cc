// How many files a run may have open on Windows: as many as the handles a
// process may hold, 2^24; no limit comes before that.
#include "cli/os/batch_system.h"

namespace vandrel {

std::size_t open_files_allowed() { return static_cast<std::size_t>(1) << 24; }

}  // namespace vandrel
