// File names for Windows' wide calls: UTF-16, and past the classic 260
// characters (MAX_PATH) through the "\\?\" form.
#ifndef VANDREL_CLI_OS_WINDOWS_WIDE_PATH_H_
#define VANDREL_CLI_OS_WINDOWS_WIDE_PATH_H_

#include <windows.h>

#include <string>
#include <string_view>

#include "cli/os/windows/unique_handle.h"

namespace vandrel {

// The name to open `path` by: the path itself while its full form is short
// enough for the classic limit, so that a relative name, "/" separators
// and device names such as NUL keep their usual meaning; else its full
// form (relative parts resolved, "/" made "\") behind "\\?\", or "\\?\UNC\"
// for a share, which takes up to 32,767 characters. A path that is already
// in the "\\?\" or "\\.\" form is kept as it is.
std::wstring long_path_form(const std::wstring& path);

// long_path_form() of a path given in UTF-8.
std::wstring wide_path(std::string_view path);

// Whether `path` names a folder that exists.
bool names_folder(const std::wstring& path);

// The full form of `path` (relative parts resolved, "/" made "\"); `path`
// itself when it has none (the empty path).
std::wstring full_path(const std::wstring& path);

// `name` without its "\\?\" form where it names a drive or a share:
// "\\?\C:\x" as "C:\x", "\\?\UNC\server\s" as "\\server\s"; any other name
// as it is.
std::wstring without_long_prefix(std::wstring_view name);

// The length of the root of the full name `full` (as "C:\x" or
// "\\server\share\x"): "C:\", or "\\server\share\" (the whole of
// "\\server\share"); 0 for a name of another form (a device's "\\.\").
std::size_t root_length(std::wstring_view full);

// What `name` (a name for the wide calls, as long_path_form() gives) leads
// to, links followed, opened for its attributes alone and shared every way:
// a folder as well as a file, a pipe or a device. Holds nothing when it
// cannot be opened.
UniqueHandle open_for_attributes(const std::wstring& name);

// The name of the open file `file` behind every link, in the "\\?\" form;
// empty when the file system cannot tell.
std::wstring final_name(HANDLE file);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_WIDE_PATH_H_
