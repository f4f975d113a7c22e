// File names for Windows' wide calls: UTF-16, and past the classic 260
// characters (MAX_PATH) through the "\\?\" form.
#ifndef VANDREL_CLI_OS_WINDOWS_WIDE_PATH_H_
#define VANDREL_CLI_OS_WINDOWS_WIDE_PATH_H_

#include <string>
#include <string_view>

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

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_WIDE_PATH_H_
