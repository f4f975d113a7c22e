// The locks that keep two runs off one module: one for each folder that
// holds modules of a run, in the user's state folder, so that runs started
// anywhere, with any target, journal or backup folder, meet there.
#ifndef VANDREL_CLI_BATCH_MODULE_LOCKS_H_
#define VANDREL_CLI_BATCH_MODULE_LOCKS_H_

#include <string>
#include <vector>

#include "cli/batch/batch_plan.h"
#include "cli/os/batch_system.h"
#include "pipeline/outcome.h"
#include "report/console.h"

namespace vandrel {

// REQUIRES: record_interrupts() has run
// Takes the lock of each folder that holds a module of `modules`, in the
// order of the folders' keys (so that two runs never wait for each other),
// into *locks. Waits for another run that holds one, saying so once on
// `console`, until that run ends or a signal is recorded (then the locks
// taken so far are kept and the caller starts no module). Fails as
// StateLock::take does.
Outcome lock_module_folders(const std::vector<BatchModule>& modules, const std::string& state,
                            Console& console, std::vector<StateLock>* locks);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_MODULE_LOCKS_H_
