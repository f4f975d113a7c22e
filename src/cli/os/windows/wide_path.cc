// Long paths made full and prefixed, short ones left alone.
#include "cli/os/windows/wide_path.h"

#include <windows.h>

#include "cli/os/windows/wide_text.h"

namespace vandrel {
namespace {

// Below this length a full path works with every classic call, directory
// creation included (which keeps 12 characters for an 8.3 name).
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

bool starts_with(const std::wstring& text, std::wstring_view start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

bool names_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(long_path_form(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring full_path(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

std::wstring long_path_form(const std::wstring& path) {
  if (starts_with(path, L"\\\\?\\") || starts_with(path, L"\\\\.\\")) return path;
  const std::wstring full = full_path(path);
  if (full.size() < kClassicLimit || starts_with(full, L"\\\\.\\")) return path;
  if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring wide_path(std::string_view path) { return long_path_form(utf16_from_utf8(path)); }

}  // namespace vandrel
