// What an output path names, as every system tells it, and whether it can
// be written, asked before anything is written. How the system holds what
// it resolved (the file it reaches through any symbolic links, and the
// entry a new file is to take) is its own: a descriptor, a status and a
// directory entry for *at calls in posix/output_target.h, a handle, file
// information and full wide names in windows/output_target.h.
#ifndef VANDREL_CLI_OS_SAFE_WRITE_TARGET_H_
#define VANDREL_CLI_OS_SAFE_WRITE_TARGET_H_

#include <string>

#include "pipeline/outcome.h"

namespace vandrel {

// How the output is written, as OutputTarget::kind on each system.
enum class OutputTargetKind {
  // Not a file on disk with a name (a pipe, terminal or console, a device
  // such as NUL, the descriptor of a deleted file): written through the
  // target itself.
  Stream,
  // An existing file: replaced by a new file renamed over its name.
  Replace,
  // Nothing there yet: a new file is renamed to the name.
  Create,
};

// Whether a conversion could write `path`, without writing or creating
// anything: for "-" and a path to standard output's file, whether standard
// output takes a module (see standard_output_takes_module); for a FIFO
// (whose reader a conversion would wait for), the right to write it; else
// the path opened for writing as open_output_target() opens it, but never
// waiting, and, for a file that would be replaced or created, its
// directory writable and searchable by the caller. Fails with
// OutputCreateFailed and the reason the write would most likely have
// failed with. On Windows: a read-only file, a directory, a file that
// cannot be opened for writing and a folder that takes no new files are
// found the same way (windows/output_target.h).
Outcome probe_output_target(const std::string& path);

// Opens `path` as open_output_target() opens it, then closes it again: the
// system's answer to whether the caller may write there, with nothing
// written or created (a FIFO waits for its reader, as a write would). Fails
// as open_output_target does.
Outcome try_open_output_target(const std::string& path);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SAFE_WRITE_TARGET_H_
