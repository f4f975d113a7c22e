// The steps of a backup on Windows that the backups made one at a time
// (backup_file.cc) share with those flushed with a group (flush_group.cc):
// what a copy takes of its original, and the handle a flush needs.
#ifndef VANDREL_CLI_OS_WINDOWS_BACKUP_STEPS_H_
#define VANDREL_CLI_OS_WINDOWS_BACKUP_STEPS_H_

#include <windows.h>

#include <string>

#include "cli/os/batch_system.h"
#include "cli/os/windows/unique_handle.h"

namespace vandrel {

// Gives the open file `file` the attributes of `original` that its
// content does not decide (read-only among them) and its last write time.
void give_original_attributes(HANDLE file, const FileIdentity& original);

// The file at `name` itself (a link not followed), open for its flush:
// FlushFileBuffers needs the right to write.
UniqueHandle open_for_flush(const std::wstring& name);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_BACKUP_STEPS_H_
