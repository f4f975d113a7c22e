// What Windows keeps of a file or folder (its volume, its index, its
// attributes and times), for tests that check what a run left there.
#ifndef VANDREL_TESTS_SUPPORT_FILE_INFORMATION_H_
#define VANDREL_TESTS_SUPPORT_FILE_INFORMATION_H_

#include <windows.h>

#include <filesystem>
#include <optional>

namespace vandrel::testing {

// GetFileInformationByHandle's answer for what `path` leads to; none when
// it cannot be opened.
inline std::optional<BY_HANDLE_FILE_INFORMATION> file_information(
    const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return information;
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_SUPPORT_FILE_INFORMATION_H_
