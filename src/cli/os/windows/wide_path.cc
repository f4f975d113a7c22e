// Long paths made full and prefixed, short ones left alone.
#include "cli/os/windows/wide_path.h"

#include <windows.h>

#include "cli/os/windows/wide_text.h"

namespace vandrel {
namespace {

// Below this length a full path works with every classic call, directory
// creation included (which keeps 12 characters for an 8.3 name).
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

// substr() cuts at the text's end, so a text shorter than `start` compares unequal instead of
// reading past it.
bool starts_with(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool names_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(long_path_form(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring full_path(const std::wstring& path) {
  // Without a buffer the call returns the size with the closing null; the second call returns the
  // length without it. Success is therefore a length below `needed`, and anything else falls back
  // to `path`.
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

std::wstring without_long_prefix(std::wstring_view name) {
  if (starts_with(name, L"\\\\?\\UNC\\")) return L"\\\\" + std::wstring(name.substr(8));
  // Seven characters are the shortest drive form, "\\?\C:\". A name such as "\\?\Volume{...}\" has
  // no colon at index 5 and keeps its prefix, without which it would name something else.
  if (starts_with(name, L"\\\\?\\") && name.size() >= 7 && name[5] == L':' &&
      is_separator(name[6])) {
    return std::wstring(name.substr(4));
  }
  return std::wstring(name);
}

std::size_t root_length(std::wstring_view full) {
  if (full.size() >= 3 && full[1] == L':' && is_separator(full[2])) return 3;
  if (full.size() < 3 || !is_separator(full[0]) || !is_separator(full[1]) || full[2] == L'.' ||
      full[2] == L'?') {
    return 0;
  }
  // A share: the server's name and the share's, then the separator if any.
  const std::size_t server = full.find_first_of(L"\\/", 2);
  if (server == std::wstring_view::npos) return 0;
  const std::size_t share = full.find_first_of(L"\\/", server + 1);
  // For "\\server\share\x" the separators are at 8 and 14, so the root is 15 long;
  // "\\server\share" gives its whole size, 14.
  return share == std::wstring_view::npos ? full.size() : share + 1;
}

UniqueHandle open_for_attributes(const std::wstring& name) {
  // A folder opens with FILE_FLAG_BACKUP_SEMANTICS alone.
  return UniqueHandle(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring final_name(HANDLE file) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, flags);
  if (needed == 0) return {};
  std::wstring name(needed, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file, name.data(), needed, flags);
  // A name that grew between the two calls no longer fits, and counts as none.
  if (length == 0 || length >= needed) return {};
  name.resize(length);
  return name;
}

std::wstring long_path_form(const std::wstring& path) {
  if (starts_with(path, L"\\\\?\\") || starts_with(path, L"\\\\.\\")) return path;
  const std::wstring full = full_path(path);
  // The limit is 260 - 12 = 248: a full form of 247 characters leaves `path` as given, one of 248
  // gets the prefix. Device names must leave here, since "\\.\" also begins with "\\" and would be
  // taken for a share below.
  if (full.size() < kClassicLimit || starts_with(full, L"\\\\.\\")) return path;
  if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring wide_path(std::string_view path) { return long_path_form(utf16_from_utf8(path)); }

}  // namespace vandrel
