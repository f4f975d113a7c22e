// Making a freshly written backup copy of a module like its original and
// sure to survive a crash before the original is replaced.
#ifndef VANDREL_CLI_OS_BACKUP_SETTLE_H_
#define VANDREL_CLI_OS_BACKUP_SETTLE_H_

#include <string>

#include "cli/os/file_identity.h"
#include "pipeline/outcome.h"

namespace vandrel {

// REQUIRES: `path` names a regular file
// Gives the copy at `path` the original's permission bits and modification
// time, then flushes its data and the directory entry that names it to the
// disk. Fails with OutputCreateFailed when a flush fails; the mode and time
// are kept where the file system allows.
Outcome settle_backup(const std::string& path, const FileIdentity& original);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_BACKUP_SETTLE_H_
