// What an output path names on POSIX systems, as the kernel resolves it:
// the file it reaches through any symbolic links (with every protection the
// kernel applies to following them), and, for a file to be replaced or
// created, the directory entry the new file is to take.
#ifndef VANDREL_CLI_OS_POSIX_OUTPUT_TARGET_H_
#define VANDREL_CLI_OS_POSIX_OUTPUT_TARGET_H_

#include <sys/stat.h>

#include <string>

#include "cli/os/posix/unique_fd.h"
#include "cli/os/safe_write_target.h"
#include "pipeline/outcome.h"

namespace vandrel {

struct OutputTarget {
  // Stream: anything but a regular file with a name; Replace: an existing
  // regular file, whose entry `name` the new file is renamed over.
  using Kind = OutputTargetKind;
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

#endif  // VANDREL_CLI_OS_POSIX_OUTPUT_TARGET_H_
