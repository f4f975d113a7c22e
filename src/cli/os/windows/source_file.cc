// Source loading on Windows: CreateFileW by the name in UTF-16 (long names
// through the "\\?\" form), the size from the file system, one buffer, read
// whole, closed; a pipe, console or device is read to its end instead. Each
// failure with its reason.
#include "cli/os/source_file.h"

#include <windows.h>

#include "cli/os/failure_reason.h"
#include "cli/os/source_reading.h"
#include "cli/os/standard_output.h"
#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {
namespace {

// A pipe, console or device: read to its end (end of file; Ctrl-Z at a
// console).
Outcome read_stream(HANDLE file, const std::string& path, std::optional<ModuleImage>* image) {
  const ReadInto read = [file, &path](std::span<std::uint8_t> buffer, Outcome* failure) {
    DWORD read_error = 0;
    const std::size_t got = read_whole(file, buffer.data(), buffer.size(), &read_error);
    if (read_error != 0) {
      *failure =
          windows_failure(ExitStatus::SystemError, "cannot read " + in_quotes(path), read_error);
    }
    return got;
  };
  return read_stream_image(path, read, image);
}

}  // namespace

Outcome load_source_image(const std::string& path, std::optional<ModuleImage>* image) {
  if (path == kStandardStreamName) return read_stream(GetStdHandle(STD_INPUT_HANDLE), path, image);
  // Others may go on reading, writing, renaming or deleting the file while
  // it is read, as on POSIX systems.
  const std::wstring name = wide_path(path);
  UniqueHandle source_file(CreateFileW(name.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source_file.held()) {
    const DWORD open_error = GetLastError();
    // A folder cannot be opened as a file at all.
    if (open_error == ERROR_ACCESS_DENIED && names_folder(name)) {
      return Outcome::failure(ExitStatus::SourceOpenFailed, in_quotes(path) + " is a directory");
    }
    return windows_failure(ExitStatus::SourceOpenFailed, "cannot open " + in_quotes(path),
                           open_error);
  }
  const HANDLE file = source_file.get();
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    return read_stream(file, path, image);
  }

  const auto bytes = static_cast<std::size_t>(size.QuadPart);
  ModuleImage buffer;
  if (!ModuleImage::allocate(bytes, &buffer)) return no_memory_for(path, bytes);
  *image = std::move(buffer);
  DWORD read_error = 0;
  const std::size_t got = read_whole(file, (*image)->all().data(), bytes, &read_error);
  source_file.reset();
  // Bytes the read did not fill are never taken for module data.
  if (got != bytes) {
    return short_read(path, got, bytes, read_error != 0 ? windows_error_words(read_error) : "");
  }
  return Outcome::success();
}

}  // namespace vandrel
