// The folders a batch writes into, on Windows: each one missing made with
// CreateDirectoryW, by its wide name (long ones through the "\\?\" form).
#include "cli/os/batch_system.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "cli/os/failure_reason.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/wide_text.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {

Outcome make_folders(const std::string& folder) {
  std::wstring full = full_path(utf16_from_utf8(folder));
  const std::size_t root = root_length(full);
  while (full.size() > root && full.back() == L'\\') full.pop_back();
  // Each folder on the way, from the first below the root on; another job
  // may be making the same ones.
  for (std::size_t end = root; end <= full.size(); ++end) {
    if (end < full.size() && full[end] != L'\\') continue;
    const std::wstring name = full.substr(0, end);
    if (name.size() <= root || names_folder(name)) continue;
    if (!CreateDirectoryW(long_path_form(name).c_str(), nullptr)) {
      const DWORD error = GetLastError();
      if (names_folder(name)) continue;
      return Outcome::failure(ExitStatus::OutputCreateFailed,
                              "cannot create the folder " + in_quotes(folder) + ": " +
                                  (error == ERROR_ALREADY_EXISTS ? std::strerror(ENOTDIR)
                                                                 : windows_error_words(error)));
    }
  }
  return Outcome::success();
}

}  // namespace vandrel
