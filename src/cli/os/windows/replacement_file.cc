// The new file of an output on Windows: created beside the target, written,
// given the replaced file's attributes and access control list, flushed,
// then moved over the target with MOVEFILE_WRITE_THROUGH.
#include "cli/os/windows/replacement_file.h"

#include <aclapi.h>

#include "cli/os/failure_reason.h"
#include "cli/os/walk_system.h"
#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/wide_text.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {
namespace {

Outcome refused(const std::string& what, DWORD error) {
  return windows_failure(ExitStatus::OutputCreateFailed, what, error);
}

// The attributes that a file's content does not decide, which the new
// content of a replaced file keeps (read-only never gets this far).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives the replacement, `temporary`, what the replaced file `from` had:
// its attributes above and its creation time, then its access control
// list, the entries it inherits from the folder inherited again and a
// protected list kept protected. None of these failing fails the run; the
// owner stays the caller's, as setting another needs a privilege. The list
// is set by name, through a handle of its own: asking for the right to set
// it when creating the file could refuse the file itself (a share that
// lets its users change files but not their permissions).
void carry_over_attributes(HANDLE from, const TemporaryFile& temporary,
                           const BY_HANDLE_FILE_INFORMATION& replaced) {
  FILE_BASIC_INFO basic = {};  // zero times are left as they are
  basic.CreationTime.LowPart = replaced.ftCreationTime.dwLowDateTime;
  basic.CreationTime.HighPart = static_cast<LONG>(replaced.ftCreationTime.dwHighDateTime);
  basic.FileAttributes = replaced.dwFileAttributes & kKeptAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(temporary.handle(), FileBasicInfo, &basic, sizeof basic);

  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &access,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED) != 0
                                               ? PROTECTED_DACL_SECURITY_INFORMATION
                                               : UNPROTECTED_DACL_SECURITY_INFORMATION;
  std::wstring name = temporary.path();
  SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance,
                        nullptr, nullptr, access, nullptr);
  LocalFree(descriptor);
}

}  // namespace

Outcome ReplacementFile::write(OutputTarget& target, const std::string& path,
                               std::span<const std::byte> bytes, const TemporaryNotice& notice) {
  replacing_ = target.kind == OutputTarget::Kind::Replace;
  target_path_ = target.path;
  path_ = path;
  temporary_ = std::make_unique<TemporaryFile>(target.folder);
  // The notice's outcome, when it refuses a name.
  Outcome refused_name = Outcome::success();
  const auto tell = [&](const std::wstring& name) {
    const std::string folder = folder_of(path);
    refused_name = notice((folder.empty() ? "" : folder + "\\") + utf8_replacing(name));
    return refused_name.ok();
  };
  const DWORD error = notice ? temporary_->create(tell) : temporary_->create();
  if (!refused_name.ok()) return refused_name;
  if (error != 0) {
    return replacing_ ? refused("cannot make a temporary file beside " + in_quotes(path), error)
                      : refused("cannot create " + in_quotes(path), error);
  }
  if (!write_all(temporary_->handle(), bytes.data(), bytes.size())) {
    return refused("cannot write " + in_quotes(path), GetLastError());
  }
  if (replacing_) {
    carry_over_attributes(target.file.get(), *temporary_, target.information);
    target.file.reset();  // a file open here could not be replaced by name
  }
  return Outcome::success();
}

Outcome ReplacementFile::flush() const {
  if (!FlushFileBuffers(temporary_->handle())) {
    return refused("cannot flush " + in_quotes(path_) + " to the disk", GetLastError());
  }
  return Outcome::success();
}

Outcome ReplacementFile::move() {
  temporary_->close();
  if (const DWORD error = temporary_->move_to(target_path_); error != 0) {
    return refused((replacing_ ? "cannot replace " : "cannot create ") + in_quotes(path_), error);
  }
  return Outcome::success();
}

}  // namespace vandrel
