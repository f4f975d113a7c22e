// The walk's file system on POSIX systems, through std::filesystem: one
// directory_iterator per folder, the entry types as the directory reports
// them, weakly_canonical for the keys.
#include "cli/os/walk_system.h"

#include <filesystem>
#include <system_error>

namespace vandrel {
namespace {

namespace fs = std::filesystem;

EntryKind kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return EntryKind::Folder;
    case fs::file_type::regular:
      return EntryKind::RegularFile;
    default:
      return EntryKind::Other;
  }
}

}  // namespace

std::string read_folder(const std::string& path, std::vector<FolderEntry>* entries) {
  std::error_code error;
  fs::directory_iterator listing(path, error);
  if (error) return error.message();
  for (; listing != fs::directory_iterator(); listing.increment(error)) {
    std::error_code gone;  // an entry removed meanwhile is passed over
    entries->push_back(
        {listing->path().filename().string(), kind_of(listing->symlink_status(gone).type())});
  }
  return error ? error.message() : std::string();
}

bool leads_to_folder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool path_exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

std::string entry_name(const std::string& path) { return fs::path(path).filename().string(); }

std::string path_key(const std::string& path) {
  std::error_code error;
  fs::path key = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) key = fs::absolute(path, error).lexically_normal();
  std::string text = key.string();
  // A folder's key has no slash at its end, whichever way it was named.
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text;
}

bool is_path_separator(char c) { return c == '/'; }

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace vandrel
