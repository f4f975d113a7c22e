// A batch's journal file on Windows: opened by its wide name with every
// kind of sharing, locked with LockFileEx (so that a second run is told,
// not kept waiting), read through the same handle, appended to through
// FILE_APPEND_DATA alone, flushed with FlushFileBuffers. The lock is
// Windows' own kind: while a run holds it, other programs cannot read the
// journal either.
#include "cli/os/batch_system.h"

#include <windows.h>

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {

// Not held when a Read found no file.
struct JournalFile::SystemFile {
  UniqueHandle file;
};

namespace {

Outcome refused(const std::string& what, DWORD error) {
  return windows_failure(ExitStatus::OutputCreateFailed, what, error);
}

// Whether the open file is a link (a reparse point that stands for
// another name), which the journal never is: it is opened without
// following one, as on POSIX systems.
bool is_link(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

// Reads from the file position to the end; false with *error set on failure.
bool read_to_end(HANDLE file, std::string* text, DWORD* error) {
  char buffer[65536];
  for (;;) {
    const std::size_t got = read_whole(file, buffer, sizeof buffer, error);
    text->append(buffer, got);
    if (*error != 0) return false;
    if (got < sizeof buffer) return true;
  }
}

}  // namespace

JournalFile::JournalFile(std::unique_ptr<SystemFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)), flushes_(std::make_unique<Flushes>()) {}

JournalFile::JournalFile(JournalFile&& other) noexcept = default;

JournalFile::~JournalFile() = default;

Outcome JournalFile::open(const std::string& path, Access access, std::optional<JournalFile>* out,
                          std::string* text) {
  text->clear();
  const bool append = access != Access::Read;
  const std::wstring name = wide_path(path);
  auto file = std::make_unique<SystemFile>();
  file->file = UniqueHandle(
      // A shared journal is opened for appending alone, so that Windows
      // places each run's writes whole at the end; one of this run alone
      // may also be emptied (start_over).
      CreateFileW(name.c_str(),
                  !append                    ? GENERIC_READ
                  : access == Access::Shared ? GENERIC_READ | FILE_APPEND_DATA
                                             : GENERIC_READ | FILE_APPEND_DATA | FILE_WRITE_DATA,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  append ? OPEN_ALWAYS : OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const std::string what = "the journal " + in_quotes(path);
  if (!file->file.held()) {
    const DWORD error = GetLastError();
    if (!append && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
      out->emplace(JournalFile(std::move(file), path));
      return Outcome::success();
    }
    // A folder cannot be opened as a file at all.
    if (error == ERROR_ACCESS_DENIED && names_folder(name)) {
      return system_failure(ExitStatus::OutputCreateFailed, "cannot open " + what, EISDIR);
    }
    return refused("cannot open " + what, error);
  }
  const HANDLE handle = file->file.get();
  if (is_link(handle)) {
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "cannot open " + what + ": it is a link, which is not followed");
  }
  // The whole of any length the file may reach; a shared journal is not
  // locked, as on POSIX systems.
  OVERLAPPED from_start = {};
  if (access != Access::Shared &&
      !LockFileEx(handle, (append ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0,
                  MAXDWORD, MAXDWORD, &from_start)) {
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION) {
      return Outcome::failure(ExitStatus::OutputCreateFailed, "another run is using " + what);
    }
    return refused("cannot lock " + what, error);
  }
  DWORD error = 0;
  if (!read_to_end(handle, text, &error)) return refused("cannot read " + what, error);
  out->emplace(JournalFile(std::move(file), path));
  return Outcome::success();
}

Outcome JournalFile::start_over(std::string_view line) {
  const HANDLE file = file_->file.get();
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    return refused("cannot empty the journal " + in_quotes(path_), GetLastError());
  }
  return append(line, false);
}

Outcome JournalFile::write_line(std::string_view line) {
  // Each write goes to the end of what the file holds (a shared journal's
  // handle appends whatever the position).
  const HANDLE file = file_->file.get();
  LARGE_INTEGER end = {};
  if (!SetFilePointerEx(file, end, nullptr, FILE_END) ||
      !write_all(file, line.data(), line.size())) {
    return refused("cannot write the journal " + in_quotes(path_), GetLastError());
  }
  return Outcome::success();
}

Outcome JournalFile::flush_written() {
  if (!FlushFileBuffers(file_->file.get())) {
    return refused("cannot flush the journal " + in_quotes(path_) + " to the disk", GetLastError());
  }
  return Outcome::success();
}

}  // namespace vandrel
