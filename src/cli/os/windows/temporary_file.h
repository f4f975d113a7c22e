// The new file that an output is written to on Windows before it takes the
// output's name: made in the output's folder, removed unless it does.
#ifndef VANDREL_CLI_OS_WINDOWS_TEMPORARY_FILE_H_
#define VANDREL_CLI_OS_WINDOWS_TEMPORARY_FILE_H_

#include <windows.h>

#include <functional>
#include <string>

#include "cli/os/windows/unique_handle.h"

namespace vandrel {

class TemporaryFile {
 public:
  // REQUIRES: `folder` is a full folder name that ends in "\"
  explicit TemporaryFile(std::wstring folder) : folder_(std::move(folder)) {}
  // Removes the file, unless it took the output's name.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the file as ".vandrel-" and six random letters or digits in the
  // folder (another name when one exists), open for writing and shared with
  // no other opener, noted for the console event handler, which may remove
  // it. `before`, when given, is told each name (without its folder)
  // before the file is made under it, and a false answer stops there with
  // ERROR_CANCELLED. Returns 0 or the error; ERROR_OPERATION_ABORTED once a
  // console event is ending the run.
  DWORD create(const std::function<bool(const std::wstring& name)>& before = {});

  // REQUIRES: created, not closed
  HANDLE handle() const { return file_.get(); }
  // REQUIRES: created
  // The file's full name.
  const std::wstring& path() const { return path_; }

  // REQUIRES: created
  void close() { file_.reset(); }

  // REQUIRES: created and closed
  // Renames the file to `target` (a full name in the same folder) with
  // MoveFileExW, MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH: one
  // step, which leaves either the old file or the new one at `target`.
  // Returns 0 or the error; the file stays the temporary one on failure.
  DWORD move_to(const std::wstring& target);

 private:
  std::wstring folder_;
  std::wstring path_;  // in folder_, in the "\\?\" form when long
  UniqueHandle file_;
  bool held_ = false;  // the name is the temporary file's, to remove
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_TEMPORARY_FILE_H_
