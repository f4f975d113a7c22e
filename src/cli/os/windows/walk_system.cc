// The walk's file system on Windows: FindFirstFileExW for each folder, by
// the wide names (long ones through the "\\?\" form). A reparse point that
// stands for another name (a symbolic link, a junction, a mount point) is
// never followed; one that is the file itself (a cloud placeholder, a
// deduplicated file) counts as what it is. Keys are the final names that
// GetFinalPathNameByHandleW gives, in the letter case the file system
// keeps, so that names that differ in case alone have one key.
#include "cli/os/walk_system.h"

#include <windows.h>

#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/wide_text.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {
namespace {

// A search of FindFirstFileExW, closed when it goes.
class Search {
 public:
  // Starts the search for `pattern` (a wide name, wildcards allowed).
  explicit Search(const std::wstring& pattern)
      : handle_(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry_, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH)) {}
  ~Search() {
    if (found()) FindClose(handle_);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // False, with GetLastError() set, when nothing was found.
  bool found() const { return handle_ != INVALID_HANDLE_VALUE; }
  const WIN32_FIND_DATAW& entry() const { return entry_; }
  // REQUIRES: found()
  // False, with GetLastError() set, at the end.
  bool next() { return FindNextFileW(handle_, &entry_) != 0; }

 private:
  WIN32_FIND_DATAW entry_ = {};
  HANDLE handle_;
};

EntryKind kind_of(const WIN32_FIND_DATAW& entry) {
  const DWORD attributes = entry.dwFileAttributes;
  // For a reparse point, the search gives its tag here.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      IsReparseTagNameSurrogate(entry.dwReserved0)) {
    return EntryKind::Other;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
  return EntryKind::RegularFile;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The parts of the full name `full` after its root, empty ones left out.
std::vector<std::wstring> parts_of(std::wstring_view full) {
  std::vector<std::wstring> parts;
  std::size_t start = root_length(full);
  while (start < full.size()) {
    std::size_t end = start;
    while (end < full.size() && !is_separator(full[end])) ++end;
    if (end > start) parts.emplace_back(full.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The final name of what `name` leads to, without the "\\?\" form; empty
// when it cannot be opened or named.
std::wstring resolved(const std::wstring& name) {
  const UniqueHandle file = open_for_attributes(long_path_form(name));
  if (!file.held()) return {};
  return without_long_prefix(final_name(file.get()));
}

}  // namespace

std::string read_folder(const std::string& path, std::vector<FolderEntry>* entries) {
  std::wstring pattern = utf16_from_utf8(path);
  if (!pattern.empty() && !is_separator(pattern.back())) pattern += L'\\';
  Search search(long_path_form(pattern + L'*'));
  if (!search.found()) {
    const DWORD error = GetLastError();
    // A drive's root may hold nothing at all, not even "." and "..".
    return error == ERROR_FILE_NOT_FOUND ? std::string() : windows_error_words(error);
  }
  do {
    const std::wstring_view name = search.entry().cFileName;
    if (name == L"." || name == L"..") continue;
    if (std::optional<std::string> text = utf8_from_utf16(name)) {
      entries->push_back({std::move(*text), kind_of(search.entry())});
    } else {
      entries->push_back({utf8_replacing(name), EntryKind::Unnamable});
    }
  } while (search.next());
  const DWORD error = GetLastError();
  return error == ERROR_NO_MORE_FILES ? std::string() : windows_error_words(error);
}

bool leads_to_folder(const std::string& path) { return names_folder(utf16_from_utf8(path)); }

bool path_exists(const std::string& path) { return open_for_attributes(wide_path(path)).held(); }

std::string entry_name(const std::string& path) {
  std::size_t start = path.find_last_of("/\\");
  start = start == std::string::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : start + 1;
  std::string typed = path.substr(start);
  // Wildcards would find another file; a name has none.
  if (typed.empty() || typed.find_first_of("*?") != std::string::npos) return typed;
  Search search(wide_path(path));
  if (!search.found()) return typed;
  return utf8_from_utf16(search.entry().cFileName).value_or(typed);
}

std::string path_key(const std::string& path) {
  const std::wstring full = without_long_prefix(full_path(utf16_from_utf8(path)));
  const std::wstring root = full.substr(0, root_length(full));
  // A name of another form than a drive's or a share's (a device's) is
  // resolved whole or not at all.
  const std::vector<std::wstring> parts =
      root.empty() ? std::vector<std::wstring>() : parts_of(full);
  // The longest part of the name that leads to something, resolved, then
  // the rest as it is written.
  std::wstring key = full;
  for (std::size_t kept = parts.size() + 1; kept-- > 0;) {
    std::wstring name = root.empty() ? full : root;
    for (std::size_t i = 0; i < kept; ++i) name += (i == 0 ? L"" : L"\\") + parts[i];
    std::wstring found = resolved(name);
    if (found.empty()) continue;
    key = std::move(found);
    for (std::size_t i = kept; i < parts.size(); ++i) {
      if (!is_separator(key.back())) key += L'\\';
      key += parts[i];
    }
    break;
  }
  std::string text = utf8_replacing(key);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  // A folder's key has no slash at its end, whichever way it was named.
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text;
}

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string folder_of(const std::string& path) {
  const bool drive = path.size() >= 2 && path[1] == ':';
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
  // A root keeps its separator: "\", "C:\".
  if (slash == 0 || (drive && slash == 2)) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

}  // namespace vandrel
