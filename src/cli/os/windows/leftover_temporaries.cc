// Leftover temporaries on Windows: the folder's entries as the walk reads
// them (no link among the files), those of the temporary pattern removed.
#include "cli/os/batch_system.h"

#include <windows.h>

#include "cli/os/temporary_name.h"
#include "cli/os/walk_system.h"
#include "cli/os/windows/wide_path.h"

namespace vandrel {

int remove_leftover_temporaries(const std::string& directory) {
  std::vector<FolderEntry> entries;
  read_folder(directory, &entries);
  const std::string folder =
      directory.empty() || is_path_separator(directory.back()) ? directory : directory + "\\";
  int removed = 0;
  for (const FolderEntry& entry : entries) {
    if (entry.kind == EntryKind::RegularFile && is_temporary_name(entry.name) &&
        DeleteFileW(wide_path(folder + entry.name).c_str())) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace vandrel
