// Which modules a batch converts (or repairs) and where each one goes: the
// output and backup folders mirror each module's path below the PATH it
// came from.
#ifndef VANDREL_CLI_BATCH_BATCH_PLAN_H_
#define VANDREL_CLI_BATCH_BATCH_PLAN_H_

#include <string>
#include <vector>

#include "cli/batch/batch_options.h"
#include "cli/os/module_walk.h"
#include "pipeline/outcome.h"

namespace vandrel {

struct BatchModule {
  FoundFile found;     // its path, its path below its PATH, its key
  std::string output;  // where the result goes: under the output folder, or itself
  std::string backup;  // in place with a backup: where the original is copied first
  // --list-beside: the module's own list, its path and ".ini", when there
  // is one; else empty.
  std::string own_list;
};

struct BatchPlan {
  std::vector<BatchModule> modules;  // sorted by path
  std::string journal;               // the journal's path
};

// Finds the modules of `options` (see find_files) and where each one goes.
// The orders list, the report and the journal are never taken as modules,
// nor, with --list-beside, the modules' own lists.
// Fails with InvalidParameterCount, before anything is touched, when the
// output or backup folder lies in a folder given as a PATH, when two
// modules would go to one place, or when an output would replace a module.
Outcome plan_batch(const BatchOptions& options, BatchPlan* plan);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_PLAN_H_
