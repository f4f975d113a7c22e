// vandrel --batch --restore BACKUP_DIR: the originals that runs in place
// kept in a backup folder put back where they were converted.
#ifndef VANDREL_CLI_BATCH_BATCH_RESTORE_H_
#define VANDREL_CLI_BATCH_BATCH_RESTORE_H_

#include <string>

#include "pipeline/exit_status.h"
#include "report/console.h"

namespace vandrel {

// Puts back every original that the journal in `backup_folder` recorded
// there, in the modules' sorted order: a module still as the run that
// converted it left it gets its original back (the backup renamed over it
// on its file system, else copied over it with the original's mode and
// time, then removed), and the journal says so. A module changed since,
// or whose backup is gone, is left as it is and named on the error stream
// with why. A module that a stopped run had not replaced yet is left as it
// is and its backup goes. Standard output gets the counts. Returns Success
// when every module recorded was put back, OutputCreateFailed when one was
// left as it is, and InvalidParameterCount, touching nothing, when the
// folder holds no journal of a run in place with backups.
ExitStatus run_restore(const std::string& backup_folder, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_RESTORE_H_
