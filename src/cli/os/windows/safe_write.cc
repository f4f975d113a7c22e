// Output writing on Windows: a new file moved over the name for files on
// disk, direct writes for pipes and devices, every failure reported with its
// reason.
#include "cli/os/safe_write.h"

#include <windows.h>

#include "cli/os/failure_reason.h"
#include "cli/os/standard_output.h"
#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/output_target.h"
#include "cli/os/windows/replacement_file.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {
namespace {

using Bytes = std::span<const std::byte>;

Outcome refused(const std::string& what, DWORD error) {
  return windows_failure(ExitStatus::OutputCreateFailed, what, error);
}

// The output written to a new file in its folder, which then takes its
// name. An existing file's new content gets its attributes and is flushed
// to the disk first, so that a crash right after the rename leaves the old
// content or the new, never an empty file.
Outcome replace_through_temporary(OutputTarget& target, const std::string& path, Bytes bytes,
                                  const TemporaryNotice& notice) {
  ReplacementFile replacement;
  if (Outcome written = replacement.write(target, path, bytes, notice); !written.ok()) {
    return written;
  }
  if (replacement.replacing()) {
    if (Outcome flushed = replacement.flush(); !flushed.ok()) return flushed;
  }
  return replacement.move();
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
