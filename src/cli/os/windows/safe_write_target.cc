// Opening the output path on Windows and finding the file behind it. Links
// are never read here: the file system follows them when the path is
// opened, and the file's folder is found from the name the opened file has.
#include "cli/os/safe_write_target.h"

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/standard_output.h"
#include "cli/os/windows/output_target.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/wide_text.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {
namespace {

Outcome refused(const std::string& what, DWORD error) {
  return windows_failure(ExitStatus::OutputCreateFailed, what, error);
}

Outcome refused_as(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, what, error);
}

std::string cannot_open(const std::string& path) {
  return "cannot open " + in_quotes(path) + " for writing";
}

DWORD attributes_of(const std::wstring& path) {
  return GetFileAttributesW(long_path_form(path).c_str());
}

// The folder part of a full name, up to and with its last "\".
std::wstring folder_of(const std::wstring& full) {
  return full.substr(0, full.find_last_of(L'\\') + 1);
}

// Nothing at `path`: the new file's folder, which must exist.
Outcome find_new_entry(const std::string& path, const std::wstring& wide, OutputTarget* target) {
  const DWORD entry = attributes_of(wide);
  if (entry != INVALID_FILE_ATTRIBUTES && (entry & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // As on POSIX systems: where a link that leads nowhere points is not for
    // this run to decide.
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "not writing through the dangling symbolic link " + in_quotes(path));
  }
  const std::wstring full = full_path(wide);
  // Only a path that ends in a separator, or the empty one, has no name.
  if (full.empty() || full.back() == L'\\' || full.back() == L'/') {
    return refused_as("cannot create " + in_quotes(path), ENOENT);
  }
  target->kind = OutputTarget::Kind::Create;
  target->path = long_path_form(full);
  target->folder = folder_of(full);
  const DWORD folder = attributes_of(target->folder);
  if (folder == INVALID_FILE_ATTRIBUTES) {
    return refused("cannot create " + in_quotes(path), GetLastError());
  }
  if ((folder & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return refused_as("cannot create " + in_quotes(path), ENOTDIR);
  }
  return Outcome::success();
}

}  // namespace

Outcome open_output_target(const std::string& path, OutputTarget* target) {
  const std::wstring wide = utf16_from_utf8(path);
  const std::wstring name = long_path_form(wide);
  // No truncation: opening must change nothing. Others may go on using the
  // file meanwhile, as on POSIX systems.
  target->file = UniqueHandle(CreateFileW(name.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target->file.held()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return find_new_entry(path, wide, target);
    }
    // A folder cannot be opened as a file at all.
    if (error == ERROR_ACCESS_DENIED && names_folder(wide)) {
      return refused_as(cannot_open(path), EISDIR);
    }
    return refused(cannot_open(path), error);
  }
  if (GetFileType(target->file.get()) != FILE_TYPE_DISK) {
    target->kind = OutputTarget::Kind::Stream;
    return Outcome::success();
  }
  if (!GetFileInformationByHandle(target->file.get(), &target->information)) {
    return refused(cannot_open(path), GetLastError());
  }
  // Windows itself refuses to write a read-only file, whoever asks; some
  // file systems let a privileged caller open one, so it is refused here.
  if ((target->information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return refused_as(cannot_open(path), EACCES);
  }
  target->kind = OutputTarget::Kind::Replace;
  target->path = final_name(target->file.get());
  if (target->path.empty()) target->path = long_path_form(full_path(wide));
  target->folder = folder_of(target->path);
  return Outcome::success();
}

Outcome try_open_output_target(const std::string& path) {
  OutputTarget target;
  return open_output_target(path, &target);
}

Outcome probe_output_target(const std::string& path) {
  if (names_standard_output(path)) return standard_output_takes_module();
  OutputTarget target;
  if (Outcome opened = open_output_target(path, &target); !opened.ok()) return opened;
  if (target.kind == OutputTarget::Kind::Stream) return Outcome::success();
  // The new file is made in the folder, then moved over the name: opening
  // the folder for adding files asks its ACL for exactly that right.
  const UniqueHandle folder(CreateFileW(long_path_form(target.folder).c_str(), FILE_ADD_FILE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
  if (!folder.held()) {
    const DWORD error = GetLastError();
    return target.kind == OutputTarget::Kind::Replace
               ? refused("cannot make a temporary file beside " + in_quotes(path), error)
               : refused("cannot create " + in_quotes(path), error);
  }
  return Outcome::success();
}

}  // namespace vandrel
