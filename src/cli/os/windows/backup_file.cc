// A batch's backups on Windows: CreateHardLinkW on the module's volume,
// else the copy's attributes and time (SetFileInformationByHandle); then
// FlushFileBuffers, which writes the file's data and its record, the new
// name among it (a link's with the group of its module, flush_group.cc).
// Windows has no call that flushes a folder for a program without
// privileges: a copy's name is written through by the safe write's rename
// (MOVEFILE_WRITE_THROUGH), a link's by the file's own flush.
#include "cli/os/batch_system.h"

#include <windows.h>

#include "cli/os/failure_reason.h"
#include "cli/os/windows/backup_steps.h"
#include "cli/os/windows/file_times.h"
#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {
namespace {

Outcome not_flushed(const std::string& path, DWORD error) {
  return windows_failure(ExitStatus::OutputCreateFailed,
                         "cannot flush " + in_quotes(path) + " to the disk", error);
}

Outcome not_made(const std::string& backup, DWORD error) {
  return windows_failure(ExitStatus::OutputCreateFailed,
                         "cannot make the backup " + in_quotes(backup), error);
}

// Errors of CreateHardLinkW that only say that no link can be made there:
// another volume, a file system without links (FAT), a file with too many,
// or no right to add a name to the original, where writing a copy asks
// for rights of its own.
bool cannot_link_here(DWORD error) {
  return error == ERROR_NOT_SAME_DEVICE || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_NOT_SUPPORTED || error == ERROR_TOO_MANY_LINKS ||
         error == ERROR_ACCESS_DENIED;
}

// The attributes a copy is given of its original's: those that its
// content does not decide.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Takes the read-only attribute off the file at `name`: a copy that an
// earlier run settled, writable again while it is flushed, and read-only
// again once its attributes are set. False when it was not read-only.
bool made_writable(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         SetFileAttributesW(name.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
}

}  // namespace

UniqueHandle open_for_flush(const std::wstring& name) {
  return UniqueHandle(CreateFileW(name.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

void give_original_attributes(HANDLE file, const FileIdentity& original) {
  FILE_BASIC_INFO basic = {};  // zero times are left as they are
  basic.LastWriteTime = file_time_of(original.modified_ns);
  basic.FileAttributes = original.mode & kCopiedAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

Outcome link_backup(const std::string& original, const std::string& backup,
                    const FileIdentity& read, bool* linked) {
  *linked = false;
  const UniqueHandle source(CreateFileW(wide_path(original).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION information;
  if (!source.held() || !GetFileInformationByHandle(source.get(), &information)) {
    return not_made(backup, GetLastError());
  }
  // A read-only module cannot be replaced, and a second name of it could
  // then not be removed without making the module writable for a while: it
  // gets a copy.
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return Outcome::success();
  // The link is made to the file itself, never to a link that leads to it.
  std::wstring file_name = final_name(source.get());
  if (file_name.empty()) file_name = wide_path(original);
  const std::wstring name = wide_path(backup);
  if (!CreateHardLinkW(name.c_str(), file_name.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    if (cannot_link_here(error)) return Outcome::success();
    return not_made(backup, error);
  }
  const std::optional<FileIdentity> linked_file = identity_of(backup);
  if (!linked_file || !linked_file->same_state(read)) {
    DeleteFileW(name.c_str());
    return Outcome::failure(ExitStatus::SourceOpenFailed,
                            in_quotes(original) + " changed while it was converted");
  }
  *linked = true;
  return Outcome::success();
}

void drop_linked_backup(const std::string& original, const std::string& backup) {
  const std::optional<FileIdentity> module = identity_of(original);
  const std::optional<FileIdentity> copy = identity_of(backup);
  if (module && copy && module->same_file(*copy)) DeleteFileW(wide_path(backup).c_str());
}

Outcome settle_backup(const std::string& path, const FileIdentity& original) {
  const std::wstring name = wide_path(path);
  UniqueHandle file = open_for_flush(name);
  DWORD error = file.held() ? 0 : GetLastError();
  if (error == ERROR_ACCESS_DENIED && made_writable(name)) {
    file = open_for_flush(name);
    error = file.held() ? 0 : GetLastError();
  }
  if (!file.held()) return not_flushed(path, error);
  give_original_attributes(file.get(), original);
  if (!FlushFileBuffers(file.get())) return not_flushed(path, GetLastError());
  return Outcome::success();
}

}  // namespace vandrel
