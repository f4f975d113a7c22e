// The steps of a backup on POSIX systems that the backups made one at a
// time (backup_file.cc) share with those flushed with a group
// (flush_group.cc): what a copy takes of its original.
#ifndef VANDREL_CLI_OS_POSIX_BACKUP_STEPS_H_
#define VANDREL_CLI_OS_POSIX_BACKUP_STEPS_H_

#include "cli/os/batch_system.h"

namespace vandrel {

// Gives the open file `fd` the permission bits and the modification time
// of `original`, where the file system allows; flushes nothing.
void give_original_attributes(int fd, const FileIdentity& original);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_BACKUP_STEPS_H_
