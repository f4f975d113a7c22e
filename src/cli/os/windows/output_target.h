// What an output path names on Windows, as the file system resolves it: a
// device or pipe to write through, or the file (behind any symbolic link)
// to replace or create, with the folder it lies in.
#ifndef VANDREL_CLI_OS_WINDOWS_OUTPUT_TARGET_H_
#define VANDREL_CLI_OS_WINDOWS_OUTPUT_TARGET_H_

#include <windows.h>

#include <string>

#include "cli/os/safe_write_target.h"
#include "cli/os/windows/unique_handle.h"
#include "pipeline/outcome.h"

namespace vandrel {

struct OutputTarget {
  // Stream: anything but a file on disk (a pipe, console, NUL or another
  // device); Replace and Create: the new file is moved to `path`.
  using Kind = OutputTargetKind;
  Kind kind = Kind::Create;
  UniqueHandle file;                            // Stream, Replace: the target, open for writing
  BY_HANDLE_FILE_INFORMATION information = {};  // Replace: the target's, from `file`
  std::wstring path;    // Replace, Create: the full name, in the "\\?\" form when long
  std::wstring folder;  // Replace, Create: the folder that holds `path`, ending in "\"
};

// Opens `path` for writing, without truncating it, so that the file system
// decides whether the caller may write it, and finds what it opened: for a
// file, the name it has behind any symbolic link. A read-only file is
// refused as the file system refuses writing it. Fails with
// OutputCreateFailed and a reason naming `path` as given when the path
// cannot be opened for writing (permission, read-only, in use by a program
// that shares it with no writer, a folder), is a symbolic link that leads
// nowhere, or lies in a folder that does not exist.
Outcome open_output_target(const std::string& path, OutputTarget* target);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_OUTPUT_TARGET_H_
