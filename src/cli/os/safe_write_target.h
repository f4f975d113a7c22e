// What an output path names, as the kernel resolves it: the file it reaches
// through any symbolic links (with every protection the kernel applies to
// following them), and, for a file to be replaced or created, the directory
// entry the new file is to take.
#ifndef VANDREL_CLI_OS_SAFE_WRITE_TARGET_H_
#define VANDREL_CLI_OS_SAFE_WRITE_TARGET_H_

#include <string>

#include "pipeline/outcome.h"

namespace vandrel {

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

}  // namespace vandrel

#ifndef _WIN32
// The POSIX side: the target as the kernel resolved it.
#include <sys/stat.h>

#include "cli/os/posix/unique_fd.h"

namespace vandrel {

struct OutputTarget {
  enum class Kind {
    // Not a regular file with a name (a pipe, terminal, device, or the
    // descriptor of a deleted file): written through `file` itself.
    Stream,
    // An existing regular file: replaced by a new file renamed over `name`.
    Replace,
    // Nothing there yet: a new file is renamed to `name`.
    Create,
  };
  Kind kind = Kind::Create;
  UniqueFd file;            // Stream, Replace: the target, open for writing
  struct stat status = {};  // Stream, Replace: the target's, from `file`
  UniqueFd directory;       // Replace, Create: where `name` is, for *at calls
  std::string name;         // Replace, Create: the entry in `directory`
};

// Opens `path` for writing, without truncating it, so that the kernel
// decides whether the caller may write it (root keeping root's rights), and
// finds what it opened. Fails with OutputCreateFailed and a reason naming
// `path` as given when the path cannot be opened for writing (permission,
// a directory, a loop of links, the kernel's link protections), is a
// dangling symbolic link, lies in a directory that cannot be opened, or is
// a regular file whose directory cannot be found.
Outcome open_output_target(const std::string& path, OutputTarget* target);

}  // namespace vandrel
#endif  // _WIN32

#endif  // VANDREL_CLI_OS_SAFE_WRITE_TARGET_H_
