// Writing an output (a converted module, a report) to its path without ever
// losing or exposing the file that was there before.
#ifndef VANDREL_CLI_OS_SAFE_WRITE_H_
#define VANDREL_CLI_OS_SAFE_WRITE_H_

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "pipeline/outcome.h"

namespace vandrel {

// Writes `content` to `path`, resolved by the system (see
// posix/output_target.h, windows/output_target.h).
// - A regular file, or a path where nothing exists yet, is only ever
//   replaced through a new file in the same directory, renamed over the
//   name once complete. The new file has no name while it is written where
//   the file system allows (O_TMPFILE), else it is ".vandrel-" and six
//   letters or digits, mode 0600, removed on failure and on SIGINT, SIGTERM
//   and SIGHUP. A replaced file's new content is flushed to the disk before
//   the rename, and it keeps the old one's permission bits, its owner and
//   group where the caller may set them, and its extended attributes (POSIX
//   ACLs among them) where the file system takes them. A new file gets the
//   mode a plain creation would. Other hard links keep the old content.
// - Anything else (a pipe, terminal, device, or a descriptor of a deleted
//   file) is written directly through the descriptor that was opened.
// - "-", or a path that opens the very file descriptor 1 holds, is written
//   through descriptor 1, when `standard_output_free` says that the run's
//   lines go elsewhere; else it is refused, so that the module and the
//   lines never mix. A terminal there is refused too.
// Fails with OutputCreateFailed and a reason naming `path` as given; a file
// that was there then stays as it was and no temporary file remains.
Outcome write_output(const std::string& path, std::span<const std::byte> content,
                     bool standard_output_free);

// Told the path of each named temporary file (`path`'s folder joined with
// the temporary's name) before the file is made under that name, so that
// the caller can record it; a failure stops the write with that outcome.
using TemporaryNotice = std::function<Outcome(const std::string& temporary_path)>;

// As above, telling `notice` each temporary's path first. A system that
// cannot tell refuses with InvalidParameterCount.
Outcome write_output(const std::string& path, std::span<const std::byte> content,
                     bool standard_output_free, const TemporaryNotice& notice);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SAFE_WRITE_H_
