// The snapshot on Windows, by a walk with FindFirstFileW through the "\\?\"
// form (so that folders past the classic path limit are walked too): each
// entry's attributes, and a file's content; a reparse point (a link) is
// not followed.
#include <windows.h>

#include "scratch_dir.h"
#include "tree_snapshot.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

std::string utf8(const std::wstring& name) {
  const std::u8string text = fs::path(name).u8string();
  return std::string(text.begin(), text.end());
}

void add_entries(const std::wstring& folder, const std::string& relative,
                 std::map<std::string, std::string>* entries) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    const std::string key = relative + utf8(name);
    const DWORD attributes = found.dwFileAttributes;
    std::string state = std::to_string(attributes) + ":";
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !link) {
      const tools::Bytes bytes = read_file(path);
      state += std::string(bytes.begin(), bytes.end());
    }
    (*entries)[key] = state;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link)
      add_entries(path, key + "/", entries);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  add_entries(L"\\\\?\\" + fs::absolute(root).native(), "", &entries);
  return entries;
}

}  // namespace vandrel::testing
