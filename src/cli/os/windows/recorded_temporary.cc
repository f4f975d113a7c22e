// A temporary file that a killed run recorded, removed on Windows when it
// is still a file (no folder, no link) of the temporary pattern.
#include <windows.h>

#include "cli/os/batch_system.h"
#include "cli/os/temporary_name.h"
#include "cli/os/windows/wide_path.h"

namespace vandrel {

bool remove_recorded_temporary(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::string_view name = separator == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(separator + 1);
  if (!is_temporary_name(name)) return false;
  const std::wstring wide = wide_path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  return DeleteFileW(wide.c_str()) != 0;
}

}  // namespace vandrel
