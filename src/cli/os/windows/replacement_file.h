// The new file that an output on disk is written to on Windows before it
// takes the output's name, given what a replaced file had: write_output's
// steps, for one output (safe_write.cc) and for a group of them flushed
// together (flush_group.cc).
#ifndef VANDREL_CLI_OS_WINDOWS_REPLACEMENT_FILE_H_
#define VANDREL_CLI_OS_WINDOWS_REPLACEMENT_FILE_H_

#include <windows.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "cli/os/safe_write.h"
#include "cli/os/windows/output_target.h"
#include "cli/os/windows/temporary_file.h"
#include "pipeline/outcome.h"

namespace vandrel {

class ReplacementFile {
 public:
  // REQUIRES: `target` is to be replaced or created (not a Stream)
  // Creates the new file in the target's folder, telling `notice` (when
  // given) its path first, writes `bytes` to it and, for a replacement,
  // gives it what the replaced file had, then closes the target's handle.
  // Fails with OutputCreateFailed and a reason naming `path`.
  Outcome write(OutputTarget& target, const std::string& path, std::span<const std::byte> bytes,
                const TemporaryNotice& notice);

  // REQUIRES: written; not closed
  // Flushes the new file to the disk (FlushFileBuffers).
  Outcome flush() const;
  // The new file's handle, open for writing.
  HANDLE handle() const { return temporary_->handle(); }

  // REQUIRES: written
  // Closes the new file and moves it over the target, the move written
  // through to the disk. Fails as write_output does.
  Outcome move();

  // Whether an existing file is replaced, and then flushed by write_output.
  bool replacing() const { return replacing_; }

 private:
  std::unique_ptr<TemporaryFile> temporary_;
  std::wstring target_path_;
  std::string path_;
  bool replacing_ = false;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_REPLACEMENT_FILE_H_
