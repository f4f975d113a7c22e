// Standard output recognised on Windows by its volume and file index, or as
// the console, and whether a module may go there.
#include "cli/os/standard_output.h"

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/standard_descriptors.h"
#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"

namespace vandrel {
namespace {

bool same_file(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return GetFileInformationByHandle(one, &first) && GetFileInformationByHandle(other, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool is_console_window(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool names_standard_output(const std::string& path) {
  if (path == kStandardStreamName) return true;
  const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE) return false;
  // A process has one console, reached by a name opened for writing (CON,
  // CONOUT$); a file on disk is reached by any of its names. A pipe or
  // another device has no name worth opening (opening a pipe's name would
  // connect to it).
  const bool console = is_console_window(standard);
  if (!console && GetFileType(standard) != FILE_TYPE_DISK) return false;
  const UniqueHandle file(
      CreateFileW(wide_path(path).c_str(), console ? GENERIC_WRITE : FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  console ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.held()) return false;
  return console ? is_console_window(file.get()) : same_file(file.get(), standard);
}

// Whether standard output was opened for writing cannot be asked of its
// handle: a handle that refuses writes fails the write itself, status 6.
Outcome standard_output_takes_module() {
  const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE || standard_output_was_closed()) {
    return system_failure(ExitStatus::OutputCreateFailed, "cannot write standard output", EBADF);
  }
  if (is_console_window(standard)) {
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "standard output is a terminal: not writing a module there "
                            "(redirect it to a file or a pipe)");
  }
  return Outcome::success();
}

}  // namespace vandrel
