// The backup of a module converted in place: a second name of the original
// where the file system allows, else a copy made like the original; either
// way on the disk before the original is replaced.
#ifndef VANDREL_CLI_OS_POSIX_BACKUP_FILE_H_
#define VANDREL_CLI_OS_POSIX_BACKUP_FILE_H_

#include <string>

#include "cli/os/posix/file_identity.h"
#include "pipeline/outcome.h"

namespace vandrel {

// REQUIRES: nothing exists at `backup`; its folder does
// Makes `backup` a second name of the file that `original` leads to, so
// that nothing is copied and every attribute is kept, and flushes the file
// and the folder entry to the disk. The original's replacement then leaves
// the backup holding the original. Sets *linked to false, and succeeds,
// when no link can be made there (another file system, one without links,
// the kernel's link protections), for the caller to copy instead. Fails
// with SourceOpenFailed, removing the link, when the file is no longer the
// one `read` describes, and with OutputCreateFailed when the link cannot be
// made for another reason or a flush fails.
Outcome link_backup(const std::string& original, const std::string& backup,
                    const FileIdentity& read, bool* linked);

// Removes `backup` when it is a second name of the file `original` leads
// to: a link that a replacement which failed leaves without a purpose, and
// that would otherwise change with the original.
void drop_linked_backup(const std::string& original, const std::string& backup);

// REQUIRES: `path` names a regular file
// Gives the copy at `path` the original's permission bits and modification
// time, then flushes its data and the folder entry that names it to the
// disk. Fails with OutputCreateFailed when a flush fails; the mode and time
// are kept where the file system allows.
Outcome settle_backup(const std::string& path, const FileIdentity& original);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_BACKUP_FILE_H_
