// Output writing on Windows: a new file moved over the name for files on
// disk, direct writes for pipes and devices, every failure reported with its
// reason.
#include "cli/os/safe_write.h"

#include <aclapi.h>
#include <windows.h>

#include "cli/os/failure_reason.h"
#include "cli/os/standard_output.h"
#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/output_target.h"
#include "cli/os/windows/temporary_file.h"
#include "cli/os/walk_system.h"
#include "cli/os/windows/wide_text.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {
namespace {

using Bytes = std::span<const std::byte>;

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

// The output written to a new file in its folder, which then takes its
// name. An existing file's new content gets its attributes and is flushed
// to the disk first, so that a crash right after the rename leaves the old
// content or the new, never an empty file.
Outcome replace_through_temporary(OutputTarget& target, const std::string& path, Bytes bytes,
                                  const TemporaryNotice& notice) {
  const bool replacing = target.kind == OutputTarget::Kind::Replace;
  TemporaryFile temporary(target.folder);
  // The notice's outcome, when it refuses a name.
  Outcome refused_name = Outcome::success();
  const auto tell = [&](const std::wstring& name) {
    const std::string folder = folder_of(path);
    refused_name = notice((folder.empty() ? "" : folder + "\\") + utf8_replacing(name));
    return refused_name.ok();
  };
  const DWORD error = notice ? temporary.create(tell) : temporary.create();
  if (!refused_name.ok()) return refused_name;
  if (error != 0) {
    return replacing ? refused("cannot make a temporary file beside " + in_quotes(path), error)
                     : refused("cannot create " + in_quotes(path), error);
  }
  if (!write_all(temporary.handle(), bytes.data(), bytes.size())) {
    return refused("cannot write " + in_quotes(path), GetLastError());
  }
  if (replacing) {
    carry_over_attributes(target.file.get(), temporary, target.information);
    target.file.reset();  // a file open here could not be replaced by name
    if (!FlushFileBuffers(temporary.handle())) {
      return refused("cannot flush " + in_quotes(path) + " to the disk", GetLastError());
    }
  }
  temporary.close();
  if (const DWORD error = temporary.move_to(target.path); error != 0) {
    return refused((replacing ? "cannot replace " : "cannot create ") + in_quotes(path), error);
  }
  return Outcome::success();
}

// A pipe, console or device: written in place.
Outcome write_through(const OutputTarget& target, const std::string& path, Bytes bytes) {
  if (!write_all(target.file.get(), bytes.data(), bytes.size())) {
    return refused("cannot write " + in_quotes(path), GetLastError());
  }
  return Outcome::success();
}

Outcome write_standard_output(Bytes bytes) {
  if (Outcome fit = standard_output_takes_module(); !fit.ok()) return fit;
  if (!write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size())) {
    return refused("cannot write standard output", GetLastError());
  }
  return Outcome::success();
}

// write_output, telling `notice` (when given) each temporary's path first.
Outcome write_output_noting(const std::string& path, std::span<const std::byte> content,
                            bool standard_output_free, const TemporaryNotice& notice) {
  // Through standard output's own handle: a file it holds is written where
  // it stands (appended to after ">>"), never replaced by name. It is asked
  // before the file is opened for writing, which the program that opened
  // standard output may not share.
  if (names_standard_output(path)) {
    if (!standard_output_free) return standard_output_taken(path);
    return write_standard_output(content);
  }
  OutputTarget target;
  if (Outcome opened = open_output_target(path, &target); !opened.ok()) return opened;
  if (target.kind == OutputTarget::Kind::Stream) return write_through(target, path, content);
  return replace_through_temporary(target, path, content, notice);
}

}  // namespace

Outcome write_output(const std::string& path, std::span<const std::byte> content,
                     bool standard_output_free) {
  return write_output_noting(path, content, standard_output_free, {});
}

Outcome write_output(const std::string& path, std::span<const std::byte> content,
                     bool standard_output_free, const TemporaryNotice& notice) {
  return write_output_noting(path, content, standard_output_free, notice);
}

}  // namespace vandrel
