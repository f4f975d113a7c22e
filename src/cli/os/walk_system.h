// What the module walk (module_walk.h) and a batch's paths need from the
// file system: what a folder holds, links never followed, whether a path
// leads to a folder, the key of a file whatever path reaches it, and the
// parts of a path. Each system's own: posix/walk_system.cc through
// std::filesystem, windows/walk_system.cc through the wide calls (UTF-8
// names in, UTF-16 to the system, long names through the "\\?\" form).
#ifndef VANDREL_CLI_OS_WALK_SYSTEM_H_
#define VANDREL_CLI_OS_WALK_SYSTEM_H_

#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

// What an entry of a folder is, as the folder reports it: a link is never
// followed to what it leads to.
enum class EntryKind {
  Folder,
  RegularFile,
  Other,      // a link, a device, a pipe, an entry gone meanwhile
  Unnamable,  // a name that no UTF-8 text stands for (Windows: no valid UTF-16)
};

struct FolderEntry {
  std::string name;  // Unnamable: with U+FFFD where it cannot be written
  EntryKind kind = EntryKind::Other;
};

// Appends the entries of the folder at `path` (links followed to it) to
// *entries, "." and ".." left out. Returns "" when the whole folder was
// read, else the words for why it could not be, or not to its end.
std::string read_folder(const std::string& path, std::vector<FolderEntry>* entries);

// Whether `path` leads to a folder, links followed.
bool leads_to_folder(const std::string& path);

// Whether `path` leads to anything that can be opened, links followed: a
// file or a folder, and a pipe or a device too.
bool path_exists(const std::string& path);

// The name of the entry that `path` names: its last part, in the letter
// case the file system keeps where it tells names apart without it
// (Windows); empty when `path` ends in a separator.
std::string entry_name(const std::string& path);

// The absolute path with no link, "." or ".." in its folders, separated by
// "/" on every system, so that one file reached by two paths has one key.
// `path` need not exist: the part that does is resolved, the rest is added
// as it is written.
std::string path_key(const std::string& path);

// Whether `c` separates folders in a path: '/', and on Windows '\' too.
bool is_path_separator(char c);

// The folder part of `path`: what comes before its last separator, "."
// when there is none; a root keeps its separator ("/", and on Windows
// "C:\").
std::string folder_of(const std::string& path);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WALK_SYSTEM_H_
